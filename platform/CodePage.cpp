/*
 * Converts texts between UTF-8, Windows-1252 and UTF-16 that begins with a byte-order mark.
 * DecodeUtf8 reads one character at a time and IsStrictUtf8 judges what it read. IsUtf8,
 * Utf8OrWindows1252ToUtf8 and Utf8ToWindows1252 walk a text by the length DecodeUtf8 returns, so a
 * broken sequence moves them on by one byte. Code points taken from UTF-16 or Windows-1252 are
 * encoded by AppendUtf8. One table of the bytes 0x80..0x9F is read both ways.
 */
#include "platform/CodePage.h"

#include <algorithm>
#include <array>

namespace platform {
namespace {

// Code points of the bytes 0x80..0x9F in Windows-1252; 0 where the byte is unassigned.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t Windows1252CodePoint(unsigned char byte) {
    // Every other byte, below 0x80 or from 0xA0 up, is its own code point: 0xE9 gives U+00E9.
    if (byte >= 0x80 && byte < 0xA0) {
        char32_t cp = kHighControls[byte - 0x80];
        return cp ? cp : byte;  // unassigned bytes map to the C1 controls, as Windows does
    }
    return byte;
}

constexpr char32_t kReplacementCharacter = 0xFFFD;

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

// One character of a UTF-8 text: its code point and length in bytes; a broken
// sequence counts as one byte.
struct DecodedChar {
    char32_t codePoint = 0;
    size_t length = 1;
    bool wellFormed = false;
};

DecodedChar DecodeUtf8(std::string_view text, size_t i) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The length comes from the lead byte's top bits: 0xC3 >> 5 is 0x6, so 2. A continuation byte
    // or a byte from 0xF8 up gives 0.
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // A sequence cut short by the end of the text counts as one broken byte.
    if (length == 0 || i + length > text.size()) return {};
    // The mask keeps the lead's payload bits: for length 2, 0x7F >> 2 is 0x1F, so C3 A9 gives
    // ((0xC3 & 0x1F) << 6) | 0x29 = 0xE9.
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        // The byte that broke the sequence is read again as a lead by the caller, since only one
        // byte is consumed.
        if ((next & 0xC0) != 0x80) return {};
        cp = (cp << 6) | (next & 0x3F);
    }
    return {cp, length, true};
}

// Well-formed and in its shortest form, as UTF-8 allows: no surrogate, nothing beyond U+10FFFF.
bool IsStrictUtf8(const DecodedChar& decoded) {
    // Indexed by length, this holds the smallest code point each length may carry, so the overlong
    // C0 80, which decodes to 0, is rejected.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    return decoded.wellFormed && decoded.codePoint >= kSmallest[decoded.length] &&
           (decoded.codePoint < 0xD800 || decoded.codePoint > 0xDFFF) && decoded.codePoint <= 0x10FFFF;
}

}  // namespace

size_t Utf8Length(std::string_view text) {
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The ranges follow the UTF-8 lengths: U+00E9 gives 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::optional<std::string> Utf16ToUtf8(std::string_view bytes) {
    // The mark fixes the byte order for the whole text and is itself skipped, since the walk
    // starts at 2.
    const bool little = bytes.starts_with("\xFF\xFE");
    if (!little && !bytes.starts_with("\xFE\xFF")) return std::nullopt;
    auto unitAt = [&](size_t at) -> char32_t {
        const auto first = static_cast<unsigned char>(bytes[at]), second = static_cast<unsigned char>(bytes[at + 1]);
        return little ? (second << 8 | first) : (first << 8 | second);
    };
    std::string out;
    size_t at = 2;
    for (; at + 1 < bytes.size(); at += 2) {
        char32_t unit = unitAt(at);
        // A pair is only formed when both of its units are whole within the bytes.
        if (IsHighSurrogate(unit) && at + 3 < bytes.size() && IsLowSurrogate(unitAt(at + 2))) {
            // D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            unit = 0x10000 + ((unit - 0xD800) << 10) + (unitAt(at + 2) - 0xDC00);
            at += 2;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            unit = kReplacementCharacter;
        }
        AppendUtf8(out, unit);
    }
    // An odd byte count leaves one byte that makes no unit.
    if (at < bytes.size()) AppendUtf8(out, kReplacementCharacter);
    return out;
}

std::string Windows1252ToUtf8(std::string_view text) {
    std::string out;
    // Each input byte yields at least one output byte.
    out.reserve(text.size());
    for (char c : text) AppendUtf8(out, Windows1252CodePoint(static_cast<unsigned char>(c)));
    return out;
}

bool IsUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const DecodedChar decoded = DecodeUtf8(text, i);
        if (!IsStrictUtf8(decoded)) return false;
        i += decoded.length;
    }
    return true;
}

std::string Utf8OrWindows1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const DecodedChar decoded = DecodeUtf8(text, i);
        if (IsStrictUtf8(decoded)) {
            out.append(text.substr(i, decoded.length));
            i += decoded.length;
        } else {
            // A byte that starts no strict sequence is taken alone: a lone 0xE9 becomes C3 A9.
            AppendUtf8(out, Windows1252CodePoint(static_cast<unsigned char>(text[i])));
            ++i;
        }
    }
    return out;
}

char CodePointToWindows1252(char32_t cp, char missing) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
    for (size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == cp) return static_cast<char>(0x80 + i);
    return missing;
}

std::string Utf8ToWindows1252(std::string_view text, char missing) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const DecodedChar decoded = DecodeUtf8(text, i);
        // A well-formed sequence that is not in its shortest form is still converted by its code
        // point, and each broken byte gives one `missing`.
        out += decoded.wellFormed ? CodePointToWindows1252(decoded.codePoint, missing) : missing;
        i += decoded.length;
    }
    return out;
}

}  // namespace platform
