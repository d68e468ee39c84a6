// The size of each running recording's file over time, kept in memory for the
// page's plot; a sample is taken when the page asks, a few seconds apart at most.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace schedule::web {

class SizeSamples {
public:
    using Sample = std::pair<int64_t, int64_t>;  // unix seconds, bytes

    // Adds a sample unless the last one of that recording is less than `spacing` seconds old,
    // then returns all of them.
    std::vector<Sample> Add(int64_t recordingId, int64_t when, int64_t size, int64_t spacing = 2);
    // Forgets the recordings not in `running`.
    void KeepOnly(const std::set<int64_t>& running);

private:
    std::mutex mutex_;
    std::map<int64_t, std::vector<Sample>> samples_;
};

}  // namespace schedule::web
