// The value of one digit, for the number readers of every layer.
#pragma once

namespace platform {

// The value of a decimal digit, or of a hexadecimal one of either case; -1 for
// any other character.
constexpr int DigitValue(char c, bool hexadecimal) {
    if (c >= '0' && c <= '9') return c - '0';
    if (!hexadecimal) return -1;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace platform
