#include "scheduler/Conflicts.h"

#include <algorithm>

namespace schedule {

std::set<int64_t> FindConflicts(const std::vector<Window>& windows, int maxParallel) {
    // Every moment where the count of open windows changes is the start of one of them:
    // the count at each start tells whether the windows open then are too many.
    std::set<int64_t> conflicts;
    for (const Window& at : windows) {
        std::vector<int64_t> open;
        for (const Window& other : windows)
            if (other.Start <= at.Start && at.Start < other.Stop) open.push_back(other.Id);
        if (static_cast<int>(open.size()) > maxParallel) conflicts.insert(open.begin(), open.end());
    }
    return conflicts;
}

std::vector<Window> UpcomingWindows(const std::vector<Recording>& recordings, TimePoint now) {
    std::vector<Window> windows;
    for (const Recording& recording : recordings) {
        const bool pending = recording.State == state::Scheduled || recording.State == state::Running;
        if (pending && recording.WindowStop() > now)
            windows.push_back({recording.Id, ToUnix(recording.WindowStart()), ToUnix(recording.WindowStop())});
    }
    return windows;
}

}  // namespace schedule
