/*
 * Returns the earlier of the wall clock and the believed time carried on by the boot clock until a
 * step of more than kNoStep has held for kBelievedAfter.
 */
#include "scheduler/runner/TrustedClock.h"

namespace schedule {

TimePoint TrustedClock::Read(std::chrono::system_clock::time_point wall, std::chrono::milliseconds boot) {
    const auto Believe = [&] {
        believedWall_ = wall;
        believedBoot_ = boot;
        stepSeenAt_.reset();
        return std::chrono::floor<std::chrono::seconds>(wall);
    };
    if (!believedWall_) return Believe();
    const auto carried = *believedWall_ + (boot - believedBoot_);
    const auto gap = wall > carried ? wall - carried : carried - wall;
    if (gap <= kNoStep) return Believe();
    if (!stepSeenAt_) stepSeenAt_ = boot;
    // Example: believed 12:00:00 at boot 1000 s; at boot 1010 s the wall reads 12:05:10 against
    // 12:00:10 carried, so 12:00:10 is returned. The step is believed from boot 1070 s.
    if (boot - *stepSeenAt_ >= kBelievedAfter) return Believe();
    return std::chrono::floor<std::chrono::seconds>(std::min(wall, carried));
}

std::optional<std::chrono::milliseconds> TrustedClock::StepBelievedAt() const {
    if (!stepSeenAt_) return std::nullopt;
    return *stepSeenAt_ + kBelievedAfter;
}

}  // namespace schedule
