// Times as add and list show them to a person.
#pragma once

#include <chrono>
#include <string>

#include "scheduler/readers/TimeText.h"

namespace schedule {

// "HH:MM" when the local date is the date of `now`, else "YYYY-MM-DD HH:MM".
std::string FormatNearNow(TimePoint time, TimePoint now);
// The same, with today's date as FormatLocalMinutes begins it ("YYYY-MM-DD"), for long lists.
std::string FormatNearToday(TimePoint time, const std::string& today);

// The local time zone at `now`: "CET, UTC+0100".
std::string TimeZoneText(TimePoint now);

// "45 min", "2 h", "23 h 18 min".
std::string FormatSpanText(std::chrono::seconds span);

// True when the two instants fall on the same local date.
bool SameLocalDate(TimePoint a, TimePoint b);

}  // namespace schedule
