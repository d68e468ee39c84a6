// The history of what was recorded, failed or deleted: one entry per recording that
// ended, kept after the recording and its files go, so that a rule for new episodes only
// still knows what it recorded. A person may forget an entry to have it recorded again.
#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "scheduler/messages/Message.h"
#include "scheduler/readers/TimeText.h"
#include "scheduler/store/RecordingState.h"

namespace schedule {

struct HistoryEntry {
    int64_t Id = 0;
    int64_t RecordingId = 0;
    std::optional<int64_t> SeriesId;
    std::string Title, SubTitle, EpisodeLabel, Channel;
    TimePoint Start, Stop;
    RecordingState State = RecordingState::Done;
    int64_t RecordedMs = 0;
    Message Reason;
    std::optional<TimePoint> EndedAt, DeletedAt;
    Message DeletedWhy;
    bool Forgotten = false;
};

// Keeps how recording `recordingId` ended, as it stands now; in the caller's transaction.
void NoteInHistory(SQLite::Database& database, int64_t recordingId);

// Keeps that the recording was deleted, when and why; in the caller's transaction.
void NoteDeleted(SQLite::Database& database, int64_t recordingId, TimePoint when, const Message& why);

// Every entry, the latest ended first.
void ForEachHistoryEntry(SQLite::Database& database, const std::function<void(const HistoryEntry&)>& visit);

std::optional<HistoryEntry> FindHistoryEntry(SQLite::Database& database, int64_t id);

// Marks the entry forgotten: its episode no longer counts as recorded. False when there is none.
bool ForgetHistoryEntry(SQLite::Database& database, int64_t id);

// The entry, not forgotten, of an episode (its key) recorded whole; nothing when there is none.
std::optional<int64_t> RecordedWholeInHistory(SQLite::Database& database, const std::string& episodeKey);

// The latest entry, not forgotten, of an episode that ended failed or partial and was never
// recorded whole since; nothing when there is none.
std::optional<HistoryEntry> FailedInHistory(SQLite::Database& database, const std::string& episodeKey);

// Whether a recording ended failed or partial at or after `since`.
bool EndedNotWholeSince(SQLite::Database& database, TimePoint since);

}  // namespace schedule
