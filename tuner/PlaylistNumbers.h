// Number texts of the playlist, always with a point as the decimal separator,
// whatever the locale of the process.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tuner {

// "%i": optional "-", digits, no padding.
std::string FormatInteger(int32_t value);
// "%f" of the value widened to double: fixed notation, six digits after the point.
std::string FormatFixed(float value);

// An optional "-", then decimal digits up to the first other character; no digit
// gives 0. Values beyond 32 bits wrap around modulo 2^32, as the run time's atoi does.
int32_t ParseLeadingInteger(std::string_view text);
// The atof conversion with a point: leading white space, an optional sign, then
// the longest decimal number (or "inf"/"nan"); nothing convertible gives 0.0.
// Too large magnitudes give an infinity, too small ones zero.
double ParseLeadingReal(std::string_view text);
// The real rounded to the nearest 32-bit float; 0 for an infinity, NaN or a
// value beyond the float's range, which the dialog could not show and take back.
float ToFiniteFloat(double value);

}  // namespace tuner
