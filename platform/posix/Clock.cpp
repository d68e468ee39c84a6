/*
 * Reads the system clock once and splits that one instant into local calendar fields and its
 * milliseconds, so that all the fields agree.
 */
#include <chrono>
#include <ctime>

#include "platform/Clock.h"

namespace platform {

LocalTime LocalNow() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    // tm_year counts from 1900 and tm_mon from 0.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
            static_cast<int>(ms)};
}

}  // namespace platform
