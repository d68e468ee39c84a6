// Deleting a finished recording, for every face and for the runner's keeping: its files
// (those of every launch) and its entry go together, and the history keeps when and why.
#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "scheduler/messages/Message.h"
#include "scheduler/readers/TimeText.h"
#include "scheduler/store/RecordingStore.h"

namespace schedule {

struct Deletion {
    Recording Deleted;
    Message Why;
    std::vector<std::string> FilesDeleted;
    // Files at the recording's names left alone, with why: not the recording's own (a link,
    // a file put there since) or one that could not be deleted.
    std::vector<std::pair<std::string, Message>> FilesLeft;
};

// The reason kept when a person deletes a recording.
Message DeletedByYou();

// Deletes a recording that has ended. Only files that are the recording's own go: a plain
// file (never a link, never followed), and for its first file the one it wrote, by the
// identity kept. Raises Refusal: NotFound, or WrongState for one to come or running.
Deletion DeleteRecording(SQLite::Database& database, int64_t id, const Message& why, TimePoint now);

}  // namespace schedule
