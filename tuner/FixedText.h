// Texts in the presets' fixed-size fields.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace tuner {

// Copies `text` into the field, cut to `limit` characters and to what the field
// holds before its terminating zero.
template <size_t Size>
void CopyText(char (&field)[Size], std::string_view text, size_t limit = Size - 1) {
    const size_t length = std::min({text.size(), limit, Size - 1});
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

}  // namespace tuner
