// A time zone that holds for the life of a scope, for tests of local times.
#pragma once

#include <cstdlib>
#include <ctime>

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        unsetenv("TZ");
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;
};
