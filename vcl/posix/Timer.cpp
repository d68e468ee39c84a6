/*
 * Keeps the POSIX loop's timers in one map from each live timer to its next due time. Construction
 * adds an entry, changes to Enabled or Interval reset it from now, and destruction erases it.
 * FireDue first collects the due timers and then fires them, so a handler may create or free
 * timers without upsetting the walk.
 */
#include <algorithm>
#include <map>
#include <vector>

#include "vcl/Timer.h"
#include "vcl/posix/TimerService.h"

namespace vcl {
namespace timer_service {
namespace {

std::map<TTimer*, Clock::time_point>& Due() {
    static std::map<TTimer*, Clock::time_point> due;
    return due;
}

}  // namespace

void Register(TTimer* timer) { Rearm(timer); }

void Unregister(TTimer* timer) { Due().erase(timer); }

void Rearm(TTimer* timer) { Due()[timer] = Clock::now() + std::chrono::milliseconds(timer->Interval()); }

Clock::time_point FireDue(Clock::time_point now, const TickErrorHandler& onError) {
    std::vector<TTimer*> due;
    for (auto& [timer, when] : Due())
        if (when <= now && timer->Enabled() && timer->Interval() > 0) due.push_back(timer);
    for (TTimer* timer : due) {
        auto entry = Due().find(timer);
        if (entry == Due().end()) continue;  // freed by an earlier handler
        // The next deadline is set before firing, so a handler that rearms its own timer keeps the
        // later deadline.
        entry->second = now + std::chrono::milliseconds(timer->Interval());
        try {
            timer->Fire();
        } catch (const std::exception& error) {
            onError(error);
        }
    }
    // The wait is capped at one second, and disabled or zero-interval timers never shorten it.
    Clock::time_point next = now + std::chrono::seconds(1);
    for (auto& [timer, when] : Due())
        if (timer->Enabled() && timer->Interval() > 0) next = std::min(next, when);
    return next;
}

}  // namespace timer_service

TTimer::TTimer(TComponent* owner) : TComponent(owner) { timer_service::Register(this); }

TTimer::~TTimer() { timer_service::Unregister(this); }

void TTimer::Rearm() { timer_service::Rearm(this); }

}  // namespace vcl
