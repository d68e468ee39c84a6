// How long finished recordings are kept, and their deletion with its note in the history.
#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "scheduler/messages/Message.h"
#include "scheduler/readers/TimeText.h"
#include "scheduler/store/RecordingStore.h"

namespace schedule {

// The states of a recording whose recorder will not run again: what delete and the keeping take.
std::span<const RecordingState> EndedStates();
bool HasEnded(RecordingState state);

// Every recording that has ended, earliest window first.
void ForEachEnded(SQLite::Database& database, const std::function<void(const Recording&)>& visit);

// In one transaction: takes the ended recording off the list and keeps in the history when
// and why it was deleted. False when it is not there or has not ended.
bool DeleteEndedEntry(SQLite::Database& database, int64_t id, TimePoint when, const Message& why);

// Sets how long a recording is kept: forever, for `days` after it ended, or (neither) as its
// rule says. False when there is no such recording.
bool SetRecordingKeeping(SQLite::Database& database, int64_t id, bool forever, std::optional<int> days);

}  // namespace schedule
