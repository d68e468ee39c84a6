// The part of the timer that is the same on every platform; each platform's
// timer service implements construction, destruction and Rearm.
#include "vcl/Timer.h"

namespace vcl {

// Setting the value a timer already has changes nothing: its period goes on.
void TTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Rearm();
}

void TTimer::SetInterval(uint32_t milliseconds) {
    if (milliseconds == interval_) return;
    interval_ = milliseconds;
    Rearm();
}

void TTimer::Fire() {
    if (enabled_ && OnTimer) OnTimer(this);
}

}  // namespace vcl
