/*
 * Reads both injected clocks once at construction; Now adds the steady time since then to the
 * stored wall time.
 */
#include "recorder/console/SteadyTimeline.h"

RecordingClocks SystemClocks() { return {vcl::Now, std::chrono::steady_clock::now}; }

SteadyTimeline::SteadyTimeline(const RecordingClocks& clocks)
    : steady_(clocks.Steady), wallAtSetUp_(clocks.Wall()), steadyAtSetUp_(clocks.Steady()) {}

vcl::TDateTime SteadyTimeline::Now() const {
    // The elapsed time is truncated to whole milliseconds, e.g. 1500.9 ms counts as 1500.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(steady_() - steadyAtSetUp_);
    return vcl::IncMilliSecond(wallAtSetUp_, elapsed.count());
}
