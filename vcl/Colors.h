// Colours as the class library holds them: $00BBGGRR, the layout of a Win32 COLORREF.
#pragma once

#include <cstdint>

namespace vcl {

using TColor = uint32_t;

constexpr TColor RGBColor(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<TColor>(red) | (static_cast<TColor>(green) << 8) | (static_cast<TColor>(blue) << 16);
}

constexpr TColor clBlack = RGBColor(0, 0, 0);
constexpr TColor clWhite = RGBColor(255, 255, 255);

}  // namespace vcl
