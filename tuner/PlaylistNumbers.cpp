#include "tuner/PlaylistNumbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace tuner {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// When the conversion is out of range, whether the number was too large (true)
// or too small (false): the decimal place of its first significant digit plus
// its exponent tells.
bool ExceedsRange(std::string_view number) {
    size_t i = 0;
    long long place = 0;
    bool significant = false;
    while (i < number.size() && IsDigit(number[i])) {
        if (number[i] != '0') significant = true;
        if (significant) ++place;
        ++i;
    }
    if (i < number.size() && number[i] == '.') {
        ++i;
        while (!significant && i < number.size() && number[i] == '0') {
            --place;
            ++i;
        }
        while (i < number.size() && IsDigit(number[i])) ++i;
    }
    long long exponent = 0;
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        bool negative = i < number.size() && number[i] == '-';
        if (i < number.size() && (number[i] == '-' || number[i] == '+')) ++i;
        for (; i < number.size() && IsDigit(number[i]); ++i)
            if (exponent < 1000000000) exponent = exponent * 10 + (number[i] - '0');
        if (negative) exponent = -exponent;
    }
    return place + exponent > 0;
}

}  // namespace

std::string FormatInteger(int32_t value) {
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string FormatFixed(float value) {
    // The largest float has 39 integer digits; with sign, point and six decimals
    // it fits easily.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

int32_t ParseLeadingInteger(std::string_view text) {
    size_t i = 0;
    bool negative = !text.empty() && text[0] == '-';
    if (negative) i = 1;
    uint32_t magnitude = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        magnitude = magnitude * 10u + static_cast<uint32_t>(text[i] - '0');
    if (negative) magnitude = 0u - magnitude;
    return static_cast<int32_t>(magnitude);
}

double ParseLeadingReal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::string_view rest = text.substr(i);
    // from_chars takes a "-" of its own, which atof would not take after a sign.
    if (rest.empty() || rest[0] == '-') return 0.0;
    double value = 0.0;
    auto result = std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument) return 0.0;
    if (result.ec == std::errc::result_out_of_range) {
        std::string_view number(rest.data(), static_cast<size_t>(result.ptr - rest.data()));
        value = ExceedsRange(number) ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

float ToFiniteFloat(double value) {
    // Halfway between the largest float and the next power of two: from there on
    // the nearest float is the infinity, and a plain conversion would be undefined.
    constexpr double kFirstInfinite = 0x1.ffffffp127;
    if (!std::isfinite(value) || std::fabs(value) >= kFirstInfinite) return 0.0f;
    return static_cast<float>(value);
}

}  // namespace tuner
