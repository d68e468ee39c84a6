// Changes to the recordings on the schedule, for every face.
#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>

#include "scheduler/platform/ProcessIdentity.h"
#include "scheduler/store/RecordingStore.h"

namespace schedule {

struct Removal {
    Recording Removed;
    bool Series = false;                                // with the rule and its recordings to come
    std::optional<ProcessIdentity> RecorderAskedToStop;  // it was running
    bool FileStays = false;                             // what was recorded stays on disk
};

// Takes a recording off the schedule, stopping its recorder when it runs; with `series`,
// also the rule it was made for and that rule's recordings to come. Raises Refusal.
Removal RemoveFromSchedule(SQLite::Database& database, int64_t id, bool series);

// Asks the runner to end a running recording now; the entry and its file stay, as done or
// partial, "stopped by you". Answers the recording; raises Refusal for one not running.
Recording StopRecordingNow(SQLite::Database& database, int64_t id);

}  // namespace schedule
