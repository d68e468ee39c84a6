#include "scheduler/store/ValueChecks.h"

#include <string>

#include "common/TimeText.h"
#include "scheduler/readers/TimeDisplay.h"

namespace schedule {

namespace {

std::string Named(std::string_view what, std::string_view text) {
    return std::string(what) + " \"" + std::string(text) + "\"";
}

}  // namespace

std::chrono::minutes RequirePadding(std::string_view what, int64_t minutes) {
    if (minutes < 0 || minutes > kLongestPadding.count())
        throw ValueError(Named(what, std::to_string(minutes)) + ": a padding is 0 to " +
                         std::to_string(kLongestPadding.count()) + " minutes (24 hours)");
    return std::chrono::minutes(minutes);
}

TimePoint RequireSaneTime(std::string_view what, TimePoint time) {
    const std::chrono::year year = std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(time)).year();
    if (year < std::chrono::year(kEarliestYear) || year > std::chrono::year(kLatestYear))
        throw ValueError(std::string(what) + " falls in the year " + std::to_string(static_cast<int>(year)) +
                         ": a recording's times lie between " + std::to_string(kEarliestYear) + " and " +
                         std::to_string(kLatestYear));
    return time;
}

TimePoint RequireSaneUnixTime(std::string_view what, int64_t seconds) {
    // Checked before it becomes a time point: 2^63-1 seconds overflows any calendar.
    const int64_t earliest = ToUnix(std::chrono::sys_days(std::chrono::year(kEarliestYear) / 1 / 1));
    const int64_t afterLatest = ToUnix(std::chrono::sys_days(std::chrono::year(kLatestYear + 1) / 1 / 1));
    if (seconds < earliest || seconds >= afterLatest)
        throw ValueError(Named(what, std::to_string(seconds)) + ": a recording's times lie between " +
                         std::to_string(kEarliestYear) + " and " + std::to_string(kLatestYear));
    return FromUnix(seconds);
}

WrittenTime RequireWhen(std::string_view what, std::string_view text, TimePoint reference) {
    const timetext::WhenReading reading = timetext::ReadWhen(text, reference);
    if (!reading.Possible.empty())
        throw ValueError(Named(what, text) +
                         (reading.Skipped ? ": this local time does not exist (the clock skips that hour when summer "
                                            "time begins); write the instant meant with its offset: "
                                          : ": this local time comes twice (the clock goes back when summer time "
                                            "ends); write the one meant with its offset: ") +
                         timetext::PossibleInstants(reading, " or "));
    if (!reading.When)
        throw ValueError(Named(what, text) +
                         ": expected YYYY-MM-DD HH:MM[:SS][±HH:MM|Z], HH:MM[:SS], now or +SPAN (90s, 45m, 1h30m)");
    const TimePoint when = std::chrono::floor<std::chrono::seconds>(*reading.When);
    RequireSaneTime(Named(what, text), when);
    return {when, reading.TimeOfDayAlone};
}

void RequireStopDateWhenFar(std::string_view what, std::string_view text, const WrittenTime& stop, TimePoint start) {
    if (!timetext::NeedsItsDate(stop.TimeOfDayAlone, start, stop.When)) return;
    throw ValueError(Named(what, text) + " is read as " + FormatLocalPattern(stop.When, "%a %Y-%m-%d %H:%M") + ", " +
                     FormatSpanText(stop.When - start) + " after the start (" +
                     FormatLocalPattern(start, "%a %Y-%m-%d %H:%M") +
                     "): a recording of more than " +
                     std::to_string(timetext::kLongestWindowWithoutDate.count()) + " hours needs its stop's date (" + std::string(what) + " \"" +
                     FormatLocalPattern(stop.When, "%Y-%m-%d %H:%M") + "\")");
}

}  // namespace schedule
