// Times for the scheduler's tests: an instant from its UTC fields, and a time
// zone that holds for the life of a scope.
#pragma once

#include <chrono>

#include "scheduler/readers/TimeText.h"
#include "tests/unit/ScopedTimeZone.h"

inline schedule::TimePoint Utc(int y, unsigned mo, unsigned d, int h, int mi, int s = 0) {
    using namespace std::chrono;
    return sys_days(year{y} / month{mo} / day{d}) + hours(h) + minutes(mi) + seconds(s);
}
