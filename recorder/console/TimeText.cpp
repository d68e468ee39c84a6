/*
 * Converts between the recorder's local date-times and timetext instants through the C library's
 * local time zone. It also adapts the shared span and time readers to milliseconds and local
 * date-times.
 */
#include "recorder/console/TimeText.h"

#include <ctime>

using namespace std::chrono;

timetext::Instant InstantOf(vcl::TDateTime local) {
    const vcl::DateTimeParts parts = vcl::DecodeDateTime(local);
    std::tm fields{};
    fields.tm_year = parts.Year - 1900;
    fields.tm_mon = parts.Month - 1;
    fields.tm_mday = parts.Day;
    fields.tm_hour = parts.Hour;
    fields.tm_min = parts.Minute;
    fields.tm_sec = parts.Second;
    // A value of -1 lets mktime decide whether daylight saving applies to that local time.
    fields.tm_isdst = -1;
    // mktime works in whole seconds, so the milliseconds are added back afterwards.
    return timetext::Instant(seconds(mktime(&fields))) + milliseconds(parts.MilliSecond);
}

vcl::TDateTime LocalOf(timetext::Instant instant) {
    // floor keeps the remainder non-negative, even before the epoch, so the millisecond field
    // stays within 0 to 999.
    const sys_seconds whole = floor<seconds>(instant);
    const std::time_t since = whole.time_since_epoch().count();
    std::tm fields{};
    localtime_r(&since, &fields);
    return vcl::EncodeDateTime({static_cast<uint16_t>(fields.tm_year + 1900), static_cast<uint16_t>(fields.tm_mon + 1),
                                static_cast<uint16_t>(fields.tm_mday), static_cast<uint16_t>(fields.tm_hour),
                                static_cast<uint16_t>(fields.tm_min), static_cast<uint16_t>(fields.tm_sec),
                                static_cast<uint16_t>((instant - whole).count())});
}

std::optional<int64_t> ReadSpan(std::string_view text) {
    const std::optional<seconds> span = timetext::ReadSpan(text);
    if (!span) return std::nullopt;
    // E.g. a span of 90 seconds becomes 90000.
    return duration_cast<milliseconds>(*span).count();
}

timetext::WhenReading ReadWhen(std::string_view text, vcl::TDateTime now, timetext::DaySide side) {
    return timetext::ReadWhen(text, InstantOf(now), side);
}
