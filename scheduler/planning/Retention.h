// Which finished recordings go, by the keeping the person chose: a rule's newest episodes,
// days after a recording ended, and the free space kept (min-free-space). A recording
// marked keep-forever never goes; running ones are never offered. Decided here alone, from
// plain facts, for the runner to carry out.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "scheduler/messages/Message.h"
#include "scheduler/readers/TimeText.h"

namespace schedule {

struct FinishedRecording {
    int64_t Id = 0;
    std::optional<int64_t> SeriesId;
    TimePoint Start;                 // the broadcast's: "newest" is by it
    std::optional<TimePoint> EndedAt;  // its window's end
    bool Whole = false;              // done: recorded its whole window
    bool KeepForever = false;
    std::optional<int> KeepDays;     // its own; else its rule's
    std::optional<uint64_t> Disk;    // the device its files are on; nothing when none is there
    uint64_t Bytes = 0;              // what deleting its files frees
};

struct RuleKeeping {
    std::optional<int> Count, Days;
};

struct DiskSpace {
    uint64_t Device = 0;
    uint64_t Free = 0;
};

struct RetentionFacts {
    std::vector<FinishedRecording> Finished;
    std::map<int64_t, RuleKeeping> Rules;  // by rule id
    std::vector<DiskSpace> Disks;          // where recordings are written or about to be
    int64_t MinFree = 0;                   // 0: no floor
    TimePoint Now;
};

struct Expiry {
    int64_t Id = 0;
    Message Why;
};

// The recordings to delete, each once with its reason, in the order to delete them:
// - of a rule keeping N, every recording older than its N-th newest recorded whole;
// - one whose days (its own, else its rule's) have passed since it ended;
// - then, on each disk with less free than MinFree, the oldest ended until the floor holds.
std::vector<Expiry> RecordingsToDelete(const RetentionFacts& facts);

}  // namespace schedule
