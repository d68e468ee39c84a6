// The system's local time.
#pragma once

namespace platform {

struct LocalTime {
    int Year, Month, Day, Hour, Minute, Second, MilliSecond;
};

LocalTime LocalNow();

}  // namespace platform
