/*
 * Converts launch-parameter texts: compact date-times, hex byte strings and separated fields. It
 * also raises the file-creation error and looks up file sizes.
 */
#include "recorder/uVelmoraUtils.h"

#include "platform/Digits.h"
#include "platform/Files.h"
#include "vcl/rtl/SysUtils.h"

using vcl::EConvertError;

vcl::TDateTime CompactToDateTime(std::string_view text) {
    struct Piece {
        size_t start, length;
        int32_t fallback;
    };
    const Piece pieces[5] = {{0, 4, vcl::CurrentYear()}, {4, 2, 1}, {6, 2, 1}, {8, 2, 0}, {10, 2, 0}};
    uint16_t values[5];
    for (int i = 0; i < 5; ++i) {
        // The pieces are year (4 digits), then month, day, hour and minute. A piece that starts
        // past the end is empty and gets its fallback, so an eight-character text has hour and
        // minute 0.
        std::string_view piece = pieces[i].start < text.size() ? text.substr(pieces[i].start, pieces[i].length) : "";
        // Taken as 16-bit unsigned: a negative piece becomes a large, impossible value.
        values[i] = static_cast<uint16_t>(vcl::StrToIntDef(piece, pieces[i].fallback));
    }
    // Seconds and milliseconds are always 0.
    return vcl::EncodeDateTime({values[0], values[1], values[2], values[3], values[4], 0, 0});
}

namespace {

char DecodeGroup(std::string_view group) {
    int value = 0;
    for (char c : group) {
        const int digit = platform::DigitValue(c, true);
        if (digit < 0) throw EConvertError(vcl::InvalidIntegerMessage("0x" + std::string(group)));
        value = value * 16 + digit;
    }
    return static_cast<char>(value);
}

}  // namespace

std::string HexDecode(std::string_view text) {
    std::string out;
    // Two hex digits make one byte: "4142" gives the bytes 0x41 and 0x42, and an odd final digit
    // forms a group of its own.
    if (text.size() < 2) return out;
    out.reserve(text.size() / 2 + 1);
    for (size_t i = 0; i < text.size(); i += 2) out += DecodeGroup(text.substr(i, 2));
    return out;
}

std::string ExtractField(std::string_view s, int32_t n, char c) {
    std::string_view rest = s;
    int32_t i = 1;
    // Fields count from 1. For "a;b;c" and ';', n=2 stops at "b;c" and returns "b", and n=3
    // returns "c". With n=5 the separators run out first, and the result is empty.
    while (rest.find(c) != std::string_view::npos && i < n) {
        rest = rest.substr(rest.find(c) + 1);
        ++i;
    }
    size_t separator = rest.find(c);
    if (i == n && separator == std::string_view::npos) return std::string(rest);
    return separator == std::string_view::npos ? std::string() : std::string(rest.substr(0, separator));
}

void RaiseCannotCreate(const std::string& path) {
    throw vcl::EFCreateError("Impossible de cr\xE9" "er le fichier " + path);
}

uint64_t SizeOfFile(const std::string& fileName) { return platform::FileSize(fileName); }
