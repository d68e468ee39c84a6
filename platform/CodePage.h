// Conversions between the 8-bit ANSI code page the programs work in and UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Windows-1252, the same on every machine.
std::string Windows1252ToUtf8(std::string_view text);
// A character that Windows-1252 lacks (or a broken sequence) becomes `missing`.
std::string Utf8ToWindows1252(std::string_view text, char missing = '\xBF');
// One Unicode code point as Windows-1252, `missing` when it has none.
char CodePointToWindows1252(char32_t codePoint, char missing = '\xBF');
// The characters of a UTF-8 text: its bytes but those that continue a character.
size_t Utf8Length(std::string_view text);
// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t codePoint);
// Bytes that begin with a UTF-16 byte-order mark, little- or big-endian, as
// UTF-8 without the mark; an unpaired surrogate or a lone last byte becomes
// U+FFFD. Nothing for bytes without the mark.
std::optional<std::string> Utf16ToUtf8(std::string_view bytes);

// A text of the programs as UTF-8. On Windows they keep their texts in the
// system's ANSI code page. On Linux they keep them in UTF-8, the system's
// encoding, yet the messages of the units they share with Windows are written
// in Windows-1252, and may hold a UTF-8 text: Utf8OrWindows1252ToUtf8.
std::string AnsiToUtf8(std::string_view text);

// Whether `text` is UTF-8 through and through: well-formed, each character in
// its shortest form, no surrogate, nothing beyond U+10FFFF.
bool IsUtf8(std::string_view text);

// Each well-formed UTF-8 sequence of `text` as it is, every other byte as the
// Windows-1252 character it is. A Windows-1252 letter is followed by a byte
// that continues no UTF-8 sequence in every text the programs write, so that a
// message in Windows-1252 holding a UTF-8 text comes out whole.
std::string Utf8OrWindows1252ToUtf8(std::string_view text);

}  // namespace platform
