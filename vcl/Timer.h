// A timer component: calls OnTimer every Interval milliseconds while Enabled,
// on the thread that runs the application's message loop.
#pragma once

#include <cstdint>

#include "vcl/Classes.h"

namespace vcl {

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner = nullptr);
    ~TTimer() override;
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    uint32_t Interval() const { return interval_; }
    void SetInterval(uint32_t milliseconds);
    TNotifyEvent OnTimer;

    // Runs OnTimer once; the platform's timer service calls it.
    void Fire();

private:
    void Rearm();

    bool enabled_ = true;
    uint32_t interval_ = 1000;
};

}  // namespace vcl
