// Colours, fonts, pictures and icons of our class-library stand-in over GDI.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/win32/ScopedWin.h"
#include "vcl/Colors.h"

namespace vcl {

struct TFontInfo {
    std::string Name = "MS Sans Serif";
    int PixelHeight = 11;  // character height, without internal leading
    bool Bold = false;
    TColor Color = clBlack;
};

// A GDI font made from a TFontInfo, freed with the object.
class TFontHandle {
public:
    explicit TFontHandle(const TFontInfo& font);
    HFONT Handle() const { return handle_.get(); }

private:
    platform::win32::ScopedGdiObject<HFONT> handle_;
};

// A device-independent picture loaded from the program's resources.
class TBitmap {
public:
    TBitmap() = default;

    // Raises vcl::Exception when the program has no bitmap of that name.
    void LoadFromResourceName(const std::string& name);
    bool Empty() const { return !handle_; }
    HBITMAP Handle() const { return handle_.get(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The colour drawn as see-through when a control asks for it: the bottom-left pixel.
    TColor TransparentColor() const { return transparentColor_; }

private:
    platform::win32::ScopedGdiObject<HBITMAP> handle_;
    int width_ = 0;
    int height_ = 0;
    TColor transparentColor_ = clBlack;
};

// An icon; the object frees the icon it holds.
class TIcon {
public:
    TIcon() = default;

    // The small (notification-area size) icon of that name in the program's
    // resources, names matched without regard to case; no picture when there is none.
    void LoadFromResourceName(const std::string& name);
    HICON Handle() const { return handle_.get(); }

private:
    platform::win32::ScopedIcon handle_;
};

}  // namespace vcl
