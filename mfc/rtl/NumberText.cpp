#include "mfc/rtl/NumberText.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace mfc {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The number's own text: blanks around it dropped, and a "+" sign, which the
// conversions below do not take, dropped too ("+-1" then fails as it should).
std::string_view NumberPart(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return {};
    }
    return text;
}

}  // namespace

bool ParseInt(std::string_view text, int& value) {
    text = NumberPart(text);
    int parsed = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return false;
    value = parsed;
    return true;
}

bool ParseFloat(std::string_view text, float& value) {
    text = NumberPart(text);
    double parsed = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return false;
    // Infinities, NaN and values beyond a float are no frame rate a user means.
    if (!std::isfinite(parsed) || std::fabs(parsed) > FLT_MAX) return false;
    value = static_cast<float>(parsed);
    return true;
}

std::string FormatInt(int value) { return std::to_string(value); }

std::string FormatFloat(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", FLT_DIG, static_cast<double>(value));
    return text;
}

}  // namespace mfc
