/*
 * Turns an XMLTV time text into a UTC instant. A run of 12 or 14 leading digits gives the date and
 * clock, and an optional zone after it gives the offset to take off. Any malformed part yields an
 * empty optional rather than an error.
 */
#include "scheduler/XmltvTime.h"

namespace schedule {

namespace {

// Reads exactly `digits` decimal digits from `position`; a text that is too short, or any
// non-digit, gives nullopt.
std::optional<int> Number(std::string_view text, size_t position, size_t digits) {
    if (position + digits > text.size()) return std::nullopt;
    int value = 0;
    for (size_t i = position; i < position + digits; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::optional<TimePoint> ParseXmltvTime(std::string_view text) {
    using namespace std::chrono;
    const size_t digits = text.find_first_not_of("0123456789");
    const size_t clockLength = digits == std::string_view::npos ? text.size() : digits;
    // Only the minute form (12 digits) or the second form (14) passes; 13 digits or a bare date
    // fail.
    if (clockLength != 12 && clockLength != 14) return std::nullopt;
    const auto y = Number(text, 0, 4), mo = Number(text, 4, 2), d = Number(text, 6, 2);
    const auto h = Number(text, 8, 2), mi = Number(text, 10, 2);
    // The digit run checked above guarantees that every Number read of the clock succeeds, so
    // these are dereferenced unchecked.
    const int s = clockLength == 14 ? *Number(text, 12, 2) : 0;
    const year_month_day date{year{*y}, month{static_cast<unsigned>(*mo)}, day{static_cast<unsigned>(*d)}};
    // Seconds up to 60 let a leap second through; date.ok() rejects days such as the 31st of a
    // 30-day month.
    if (!date.ok() || *h > 23 || *mi > 59 || s > 60) return std::nullopt;

    std::string_view zone = text.substr(clockLength);
    while (!zone.empty() && zone.front() == ' ') zone.remove_prefix(1);
    int offsetMinutes = 0;
    // An empty zone, Z, UTC or GMT means offset zero. Anything else must be exactly a sign and
    // four digits, such as +0130.
    if (!zone.empty() && zone != "Z" && zone != "UTC" && zone != "GMT") {
        const auto hours = Number(zone, 1, 2), minutes = Number(zone, 3, 2);
        if (zone.size() != 5 || (zone[0] != '+' && zone[0] != '-') || !hours || !minutes) return std::nullopt;
        offsetMinutes = (*hours * 60 + *minutes) * (zone[0] == '-' ? -1 : 1);
    }
    const TimePoint wallClock = sys_days(date) + hours(*h) + minutes(*mi) + seconds(s);
    // Local time is UTC plus the offset, so the offset is subtracted: 19:30 with +0130 gives
    // offsetMinutes 90 and 18:00 UTC.
    return wallClock - minutes(offsetMinutes);
}

}  // namespace schedule
