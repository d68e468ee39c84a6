// The time of a recording on a monotonic clock. The order's start and stop are
// wall-clock times: they are set against the wall clock once, when the
// recording is set up, and from then on only the monotonic clock counts, so
// that a wall clock set back or forward (NTP, daylight saving) neither cuts
// nor stretches the recording.
#pragma once

#include <chrono>
#include <functional>

#include "vcl/rtl/DateTime.h"

// The clocks a recording reads, given so that a test may step them.
struct RecordingClocks {
    std::function<vcl::TDateTime()> Wall;
    std::function<std::chrono::steady_clock::time_point()> Steady;
};
// The system's local time and std::chrono::steady_clock.
RecordingClocks SystemClocks();

class SteadyTimeline {
public:
    // Reads both clocks once.
    explicit SteadyTimeline(const RecordingClocks& clocks);

    // This moment in the order's terms: the wall-clock time at set-up plus the
    // monotonic time since.
    vcl::TDateTime Now() const;

private:
    std::function<std::chrono::steady_clock::time_point()> steady_;
    vcl::TDateTime wallAtSetUp_;
    std::chrono::steady_clock::time_point steadyAtSetUp_;
};
