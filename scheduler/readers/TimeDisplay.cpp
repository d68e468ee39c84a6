/*
 * Turns instants into the short local texts people read; every result goes through
 * FormatLocalPattern, so it follows the local time zone and its summer time.
 */
#include "scheduler/readers/TimeDisplay.h"

namespace schedule {

// The two local dates are compared as "YYYY-MM-DD" texts, so the answer follows local midnight
// rather than UTC.
bool SameLocalDate(TimePoint a, TimePoint b) {
    return FormatLocalPattern(a, "%Y-%m-%d") == FormatLocalPattern(b, "%Y-%m-%d");
}

std::string FormatNearToday(TimePoint time, const std::string& today) {
    const std::string minutes = FormatLocalMinutes(time);
    // Only the exact prefix "<today> " is cut, so "<today> 18:30" becomes "18:30" and any other
    // date is kept whole.
    return minutes.starts_with(today + " ") ? minutes.substr(today.size() + 1) : minutes;
}

std::string FormatNearNow(TimePoint time, TimePoint now) {
    return FormatNearToday(time, FormatLocalPattern(now, "%Y-%m-%d"));
}

std::string TimeZoneText(TimePoint now) { return FormatLocalPattern(now, "%Z, UTC%z"); }

// Seconds are dropped: 5000 s is 1 h 23 min 20 s, shown as "1 h 23 min", and anything under a
// minute gives "0 min".
std::string FormatSpanText(std::chrono::seconds span) {
    const auto hours = std::chrono::duration_cast<std::chrono::hours>(span);
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(span - hours);
    if (hours.count() == 0) return std::to_string(minutes.count()) + " min";
    return std::to_string(hours.count()) + " h" + (minutes.count() ? " " + std::to_string(minutes.count()) + " min" : "");
}

}  // namespace schedule
