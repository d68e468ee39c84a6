/*
 * String helpers and the process's locale format settings for single-byte Windows-1252 text.
 * FormatSettings reads the user's separators once and returns the same object on every call.
 * TryStrToInt is the one integer parser, which StrToIntDef wraps with a fallback. UpperCase
 * changes ASCII only, while LowerCase and SameText share AnsiLower.
 */
#include "vcl/rtl/SysUtils.h"

#include "platform/Digits.h"
#include "platform/Locale.h"

namespace vcl {

TFormatSettings& FormatSettings() {
    // The lambda runs only on the first call, once even if threads race to it.
    static TFormatSettings settings = [] {
        platform::LocaleSeparators separators = platform::UserLocaleSeparators();
        return TFormatSettings{separators.Date, separators.Time, separators.Decimal};
    }();
    return settings;
}

bool TryStrToInt(std::string_view text, int32_t& value) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    // One sign may come before the hexadecimal marker, so '-$10' gives -16.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    bool hexadecimal = false;
    // '$', a bare 'x' or a leading '0x' mean base 16; a sign or marker with no digits fails just
    // below.
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hexadecimal = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hexadecimal = true;
        i += 2;
    }
    if (i >= text.size()) return false;

    // Decimal admits 2147483648 only after '-'; hexadecimal admits any 32-bit pattern, so
    // '$FFFFFFFF' gives -1.
    const uint64_t limit = hexadecimal ? 0xFFFFFFFFull : negative ? 0x80000000ull : 0x7FFFFFFFull;
    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = platform::DigitValue(text[i], hexadecimal);
        if (digit < 0) return false;
        magnitude = magnitude * (hexadecimal ? 16 : 10) + static_cast<unsigned>(digit);
        if (magnitude > limit) return false;
    }
    uint32_t bits = static_cast<uint32_t>(magnitude);
    // Negating unsigned turns 2147483648 into the int32 minimum without overflow.
    if (negative) bits = 0u - bits;
    value = static_cast<int32_t>(bits);
    return true;
}

int32_t StrToIntDef(std::string_view text, int32_t fallback) {
    int32_t value;
    return TryStrToInt(text, value) ? value : fallback;
}

std::string InvalidIntegerMessage(std::string_view text) {
    std::string message = "'";
    message.append(text).append("' n'est pas une valeur enti\xE8re correcte");
    return message;
}

std::string WithFullStop(const std::string& message) {
    // '.' is added only when the last byte sorts above '.': text ending in '.', '!', ')' or a
    // space stays as it is, and text ending in '?' gets one.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

std::string UpperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

namespace {

// Windows-1252 lower-casing: ASCII, the Latin-1 capitals, and the three in 0x80..0x9F.
unsigned char AnsiLower(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<unsigned char>(c + 32);
    switch (c) {
        case 0x8A: return 0x9A;
        case 0x8C: return 0x9C;
        case 0x8E: return 0x9E;
        case 0x9F: return 0xFF;
        default: return c;
    }
}

}  // namespace

std::string LowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(AnsiLower(static_cast<unsigned char>(c)));
    return out;
}

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AnsiLower(static_cast<unsigned char>(a[i])) != AnsiLower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

std::string StringReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    // An empty pattern would match everywhere, so the text comes back unchanged.
    if (from.empty()) return std::string(text);
    std::string out;
    size_t start = 0;
    // Searching resumes after each match, so inserted text is never rescanned: replacing 'a' with
    // 'aa' in 'aa' gives 'aaaa'.
    for (size_t found; (found = text.find(from, start)) != std::string_view::npos; start = found + from.size()) {
        out.append(text.substr(start, found - start));
        out.append(to);
    }
    out.append(text.substr(start));
    return out;
}

}  // namespace vcl
