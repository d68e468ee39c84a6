// What became of a recording once its recorder has ended.
#pragma once

#include <optional>

#include "scheduler/RecordingStore.h"
#include "scheduler/SpawnedProcess.h"

namespace schedule {

// The outcome from the recorder's end (nothing when it was not this process's child
// and its exit status is unknown), its log's summary and the file. The size is the
// summary's, else the file's. Exit status 0 means done; without an exit status, a
// file of 1 KiB at least means done.
Outcome OutcomeOf(const Recording& recording, const std::optional<ChildEnd>& end);

}  // namespace schedule
