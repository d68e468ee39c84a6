// The time the runner acts on. The wall clock can be stepped (by NTP, by hand) and
// stepped back soon after; a step is believed only once it has held for a while,
// measured on the boot clock, so that a clock wrong for a few seconds never starts
// a recording early, cuts one, or marks one missed.
#pragma once

#include <chrono>
#include <optional>

#include "scheduler/readers/TimeText.h"

namespace schedule {

class TrustedClock {
public:
    // How long a step must hold to be believed, and how much drift is no step.
    static constexpr std::chrono::seconds kBelievedAfter{60};
    static constexpr std::chrono::milliseconds kNoStep{2000};

    // The time to act on, from a reading of the wall clock and the boot clock: the
    // earlier of the wall clock and the last believed time carried on by the boot
    // clock, until a step has held for kBelievedAfter.
    TimePoint Read(std::chrono::system_clock::time_point wall, std::chrono::milliseconds boot);

    // The boot-clock instant at which a step seen now is believed; none without one.
    std::optional<std::chrono::milliseconds> StepBelievedAt() const;

private:
    std::optional<std::chrono::system_clock::time_point> believedWall_;
    std::chrono::milliseconds believedBoot_{0};
    std::optional<std::chrono::milliseconds> stepSeenAt_;
};

}  // namespace schedule
