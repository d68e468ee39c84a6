/*
 * Reads and writes the times the scheduler uses, in local wall time, with the clock floored to
 * whole seconds. ParseWhen accepts four forms: "now", "+" followed by a span, a full "YYYY-MM-DD
 * HH:MM[:SS]", or a bare clock meaning the next time that clock is reached. Local times are turned
 * into instants by mktime, and dates it has to normalize are rejected. Formatting goes through
 * strftime with a buffer that grows until the result fits.
 */
#include "scheduler/TimeText.h"

#include <charconv>
#include <ctime>

namespace schedule {

namespace {

// Reads an unsigned number of exactly `digits` digits at `position`, advancing it.
std::optional<int> Digits(std::string_view text, size_t& position, size_t digits) {
    // The length is checked before any character is read, so text that is too short fails instead
    // of reading past its end.
    if (position + digits > text.size()) return std::nullopt;
    int value = 0;
    for (size_t i = 0; i < digits; ++i) {
        const char c = text[position + i];
        if (c < '0' || c > '9') return std::nullopt;
        // At most four digits are read, so the value stays below 10000 and cannot overflow.
        value = value * 10 + (c - '0');
    }
    position += digits;
    return value;
}

bool Expect(std::string_view text, size_t& position, char wanted) {
    if (position >= text.size() || text[position] != wanted) return false;
    ++position;
    return true;
}

// localtime_r fills a caller-owned tm rather than a shared static one.
std::tm LocalTm(TimePoint time) {
    const std::time_t seconds = static_cast<std::time_t>(ToUnix(time));
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

// The local wall time given, read by mktime; nothing for a date that does not exist.
std::optional<TimePoint> FromLocal(int year, int month, int day, int hour, int minute, int second) {
    // Coarse bounds come first. A day that is too large for its month, such as 30 February, passes
    // here but is caught after mktime.
    if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // With -1, mktime itself decides whether daylight saving applies at that wall time.
    local.tm_isdst = -1;
    const std::time_t seconds = mktime(&local);
    // mktime moves 31 April to 1 May: such a date was not a real one.
    if (seconds == -1 || local.tm_mday != day || local.tm_mon != month - 1) return std::nullopt;
    return FromUnix(seconds);
}

// "HH:MM[:SS]" at `position` up to the end of the text.
bool ReadClock(std::string_view text, size_t& position, int& hour, int& minute, int& second) {
    auto h = Digits(text, position, 2);
    if (!h || !Expect(text, position, ':')) return false;
    auto m = Digits(text, position, 2);
    if (!m) return false;
    second = 0;
    // The seconds are optional, but anything left after the minutes must be ":SS".
    if (position < text.size()) {
        if (!Expect(text, position, ':')) return false;
        auto s = Digits(text, position, 2);
        if (!s) return false;
        second = *s;
    }
    hour = *h;
    minute = *m;
    // The ranges are checked only after parsing, so "24:00" or "12:60" reads cleanly but is still
    // rejected.
    return position == text.size() && hour <= 23 && minute <= 59 && second <= 59;
}

}  // namespace

// Flooring keeps Now() equal to its Unix-second form, so it compares exactly with stored times.
TimePoint Now() { return std::chrono::floor<std::chrono::seconds>(Clock::now()); }

// For example, "1h30m" sums to 3600 + 1800 = 5400 seconds. "90" has no unit and fails, "0m" totals
// zero and fails, and negative numbers fail.
std::optional<std::chrono::seconds> ParseSpan(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::chrono::seconds total{0};
    size_t position = 0;
    while (position < text.size()) {
        long long value = 0;
        const auto [end, error] = std::from_chars(text.data() + position, text.data() + text.size(), value);
        if (error != std::errc() || end == text.data() + text.size()) return std::nullopt;
        position = static_cast<size_t>(end - text.data());
        if (value < 0) return std::nullopt;
        // Each number must be followed by exactly one of h, m or s.
        switch (text[position++]) {
        case 'h': total += std::chrono::hours(value); break;
        case 'm': total += std::chrono::minutes(value); break;
        case 's': total += std::chrono::seconds(value); break;
        default: return std::nullopt;
        }
    }
    if (total.count() <= 0) return std::nullopt;
    return total;
}

std::optional<TimePoint> ParseWhen(std::string_view text, TimePoint reference) {
    if (text == "now") return reference;
    if (!text.empty() && text.front() == '+') {
        auto span = ParseSpan(text.substr(1));
        if (!span) return std::nullopt;
        return reference + *span;
    }
    int hour = 0, minute = 0, second = 0;
    size_t position = 0;
    // The date form is recognized by a dash at index 4 in text longer than a bare clock.
    if (text.size() > 8 && text[4] == '-') {
        auto year = Digits(text, position, 4);
        if (!year || !Expect(text, position, '-')) return std::nullopt;
        auto month = Digits(text, position, 2);
        if (!month || !Expect(text, position, '-')) return std::nullopt;
        auto day = Digits(text, position, 2);
        if (!day || !Expect(text, position, ' ')) return std::nullopt;
        if (!ReadClock(text, position, hour, minute, second)) return std::nullopt;
        return FromLocal(*year, *month, *day, hour, minute, second);
    }
    if (!ReadClock(text, position, hour, minute, second)) return std::nullopt;
    const std::tm today = LocalTm(reference);
    // Only today and tomorrow are tried. For example, with a reference of 23:50, "00:10" on today
    // is already past, so tomorrow's 00:10 is returned.
    for (int daysAhead = 0; daysAhead < 2; ++daysAhead) {
        // mktime carries a day past the month's end into the next month.
        std::tm day = today;
        day.tm_mday += daysAhead;
        day.tm_hour = hour;
        day.tm_min = minute;
        day.tm_sec = second;
        day.tm_isdst = -1;
        const TimePoint time = FromUnix(mktime(&day));
        // The comparison is >=, so a clock equal to the reference resolves to the reference
        // itself.
        if (time >= reference) return time;
    }
    return std::nullopt;
}

std::string FormatLocalPattern(TimePoint time, const std::string& pattern) {
    const std::tm local = LocalTm(time);
    // strftime answers 0 for a result that does not fit, and for an empty one:
    // the buffer grows until no field of the pattern could still be cut.
    const size_t largest = 256 + 64 * pattern.size();
    for (size_t size = 256;; size *= 2) {
        std::string text(size, '\0');
        const size_t length = std::strftime(text.data(), size, pattern.c_str(), &local);
        if (length > 0 || size >= largest) {
            // This trims the unused part of the buffer. A length of 0 leaves an empty string.
            text.resize(length);
            return text;
        }
    }
}

std::string FormatLocal(TimePoint time) { return FormatLocalPattern(time, "%Y-%m-%d %H:%M:%S"); }

// This is the same as FormatLocal without the seconds field.
std::string FormatLocalMinutes(TimePoint time) { return FormatLocalPattern(time, "%Y-%m-%d %H:%M"); }

}  // namespace schedule
