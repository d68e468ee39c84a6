// The timers of the process, run by the application's loop on this platform.
#pragma once

#include <chrono>
#include <exception>
#include <functional>

namespace vcl {
class TTimer;

namespace timer_service {

using Clock = std::chrono::steady_clock;

void Register(TTimer* timer);
void Unregister(TTimer* timer);
void Rearm(TTimer* timer);
// What becomes of an error raised in a tick.
using TickErrorHandler = std::function<void(const std::exception& error)>;

// Fires every timer that is due, each on its own: an error raised in one tick
// goes to `onError` and the other timers still fire. Returns when the next one
// will be due.
Clock::time_point FireDue(Clock::time_point now, const TickErrorHandler& onError);

}  // namespace timer_service
}  // namespace vcl
