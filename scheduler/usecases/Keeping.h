// How long recordings are kept, for every face, and the runner's upkeep: the keeping the
// person chose carried out, and failed episodes planned again at once.
#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "scheduler/planning/Retention.h"
#include "scheduler/readers/TimeText.h"
#include "scheduler/usecases/Deletion.h"

namespace schedule {

// Marks a recording kept forever, kept `days` after it ended, or (neither) kept as its rule
// says. Raises Refusal: NotFound, Invalid for days under 1.
Recording KeepRecording(SQLite::Database& database, int64_t id, bool forever, std::optional<int> days);

struct Upkeep {
    std::vector<Deletion> Deleted;
    std::vector<int64_t> PlannedAgain;  // recordings of episodes that failed, planned on their next airing
};

// Deletes what the keeping says goes (a rule's older episodes, those past their days, the
// oldest when a disk in `disks` has less free than min-free-space), and, when a recording
// ended failed or partial at or after `failedSince`, plans the rules' airings again.
Upkeep KeepTidy(SQLite::Database& database, TimePoint now, const std::vector<DiskSpace>& disks,
                std::optional<TimePoint> failedSince);

}  // namespace schedule
