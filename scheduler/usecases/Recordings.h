// Changes to the recordings on the schedule, for every face. Each goes to the store; the
// runner follows it and tells a running recording's recorder.
#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>

#include "scheduler/readers/TimeText.h"
#include "scheduler/store/RecordingStore.h"

namespace schedule {

struct Removal {
    Recording Removed;
    bool Series = false;          // with the rule and its recordings to come
    bool RecorderEnding = false;  // it was running: the runner ends its recorder
    bool FileStays = false;       // what was recorded stays on disk
};

// Takes a recording off the schedule; one running stays until the runner has ended its
// recorder. With `series`, also the rule it was made for and that rule's recordings to
// come. Raises Refusal.
Removal RemoveFromSchedule(SQLite::Database& database, int64_t id, bool series);

// Asks the runner to end a running recording now; the entry and its file stay, as done or
// partial, "stopped by you". Answers the recording; raises Refusal for one not running.
Recording StopRecordingNow(SQLite::Database& database, int64_t id);

// New padding or stop of a recording to come, or a new end of a running one (the runner
// tells its recorder; an end already passed stops it now). What is left empty stays.
struct RecordingChange {
    std::optional<int64_t> PreMinutes, PostMinutes;
    std::optional<int64_t> Stop;          // unix seconds
    std::optional<std::string> StopText;  // as add reads --stop, a time of day being the first after the start
};
// Raises Refusal, or ValueError for a time or a padding that cannot be.
void ChangeRecordingTimes(SQLite::Database& database, int64_t id, const RecordingChange& change);

// Answers whether the recording still gives way to others at `now`. Raises Refusal (NotFound).
bool SetRecordingPriority(SQLite::Database& database, int64_t id, int64_t priority, TimePoint now);

}  // namespace schedule
