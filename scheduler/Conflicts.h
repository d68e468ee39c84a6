// Recordings that need more tuners at once than there are.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "scheduler/RecordingStore.h"

namespace schedule {

struct Window {
    int64_t Id;
    int64_t Start, Stop;  // seconds; the window is [Start, Stop)
};

// The ids of the windows that, at some moment, run beside `maxParallel` others or more.
std::set<int64_t> FindConflicts(const std::vector<Window>& windows, int maxParallel);

// The windows of the recordings scheduled or running that have not ended at `now`.
std::vector<Window> UpcomingWindows(const std::vector<Recording>& recordings, TimePoint now);

}  // namespace schedule
