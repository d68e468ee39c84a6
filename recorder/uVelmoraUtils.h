// Small text, date and file functions of the recorder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vcl/rtl/DateTime.h"

// Compact date-time text: year, month, day, hour, minute as 4+2+2+2+2 digits.
// A piece that does not convert takes its default (current year, 1, 1, 0, 0);
// pieces that form no real date raise EConvertError.
vcl::TDateTime CompactToDateTime(std::string_view text);

// Each character as two hexadecimal digits; an odd last digit stands alone.
// A pair that is not hexadecimal raises EConvertError naming it as "0x..".
std::string HexDecode(std::string_view text);

// The N-th field of S between separators C (1-based); see the recorder's
// engine settings, which are split with it.
std::string ExtractField(std::string_view s, int32_t n, char c);

// Raises vcl::EFCreateError saying that the file at `path` cannot be created.
[[noreturn]] void RaiseCannotCreate(const std::string& path);

// 64-bit size of a file, 0 when there is none.
uint64_t SizeOfFile(const std::string& fileName);
