// The timers of the process, run by the application's loop on this platform.
#pragma once

#include <chrono>

namespace vcl {
class TTimer;

namespace timer_service {

using Clock = std::chrono::steady_clock;

void Register(TTimer* timer);
void Unregister(TTimer* timer);
void Rearm(TTimer* timer);
// Fires every timer that is due; returns when the next one will be.
Clock::time_point FireDue(Clock::time_point now);

}  // namespace timer_service
}  // namespace vcl
