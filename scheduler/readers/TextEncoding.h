// Texts from outside arrive in UTF-8 or, from the Windows tools, in Windows-1252.
#pragma once

#include <string>
#include <string_view>

namespace schedule {

// The text in UTF-8: kept when it already is valid UTF-8 (a byte order mark is
// dropped), else read as Windows-1252, the code page Kellomar writes in.
std::string ToUtf8(std::string_view text);

}  // namespace schedule
