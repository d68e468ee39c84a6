/*
 * Keeps, per recording, the samples of its file's size spaced at least `spacing` seconds apart,
 * behind one mutex.
 */
#include "scheduler/web/SizeSamples.h"

namespace schedule::web {

std::vector<SizeSamples::Sample> SizeSamples::Add(int64_t recordingId, int64_t when, int64_t size, int64_t spacing) {
    const std::lock_guard lock(mutex_);
    std::vector<Sample>& samples = samples_[recordingId];
    // With spacing 2 and a last sample at 100, a call at 101 adds nothing and one at 102 adds.
    if (samples.empty() || when - samples.back().first >= spacing) samples.emplace_back(when, size);
    return samples;
}

void SizeSamples::KeepOnly(const std::set<int64_t>& running) {
    const std::lock_guard lock(mutex_);
    std::erase_if(samples_, [&running](const auto& entry) { return !running.count(entry.first); });
}

}  // namespace schedule::web
