/*
 * Handles recordings in an ended state. kEnded lists those states, and each query binds them into
 * kEndedList through BindEnded. DeleteEndedEntry writes the history entry before removing the
 * recording.
 */
#include "scheduler/store/RecordingKeeping.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <array>
#include <vector>

#include "scheduler/store/HistoryStore.h"

namespace schedule {

namespace {

constexpr std::array kEnded{RecordingState::Done, RecordingState::Partial, RecordingState::Failed,
                            RecordingState::Missed, RecordingState::Conflict};

// Binds :ended0 to :ended4, so kEndedList must name one parameter for each entry of kEnded.
void BindEnded(SQLite::Statement& statement) {
    for (size_t i = 0; i < kEnded.size(); ++i)
        statement.bind(":ended" + std::to_string(i), std::string(StateName(kEnded[i])));
}

constexpr const char* kEndedList = "(:ended0, :ended1, :ended2, :ended3, :ended4)";

}  // namespace

std::span<const RecordingState> EndedStates() { return kEnded; }

bool HasEnded(RecordingState state) { return std::find(kEnded.begin(), kEnded.end(), state) != kEnded.end(); }

void ForEachEnded(SQLite::Database& database, const std::function<void(const Recording&)>& visit) {
    SQLite::Statement query(database, std::string("SELECT id FROM recordings WHERE state IN ") + kEndedList +
                                          " ORDER BY start - pre, id");
    BindEnded(query);
    // All ids are read before any visit, so the query is finished by the time ForEachRecordingOf
    // runs.
    std::vector<int64_t> ids;
    while (query.executeStep()) ids.push_back(query.getColumn("id").getInt64());
    ForEachRecordingOf(database, ids, visit);
}

bool DeleteEndedEntry(SQLite::Database& database, int64_t id, TimePoint when, const Message& why) {
    // IMMEDIATE takes the write lock at once. On the early return, the uncommitted transaction is
    // rolled back when it goes out of scope.
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement ended(database, std::string("SELECT 1 FROM recordings WHERE id = :id AND state IN ") + kEndedList);
    ended.bind(":id", id);
    BindEnded(ended);
    if (!ended.executeStep()) return false;
    // NoteDeleted only updates an existing history row, so the entry is written first, and the
    // recording is deleted after both.
    NoteInHistory(database, id);
    NoteDeleted(database, id, when, why);
    SQLite::Statement remove(database, "DELETE FROM recordings WHERE id = :id");
    remove.bind(":id", id);
    remove.exec();
    transaction.commit();
    return true;
}

bool SetRecordingKeeping(SQLite::Database& database, int64_t id, bool forever, std::optional<int> days) {
    SQLite::Statement update(database,
                             "UPDATE recordings SET keep_forever = :forever, keep_days = :days WHERE id = :id");
    update.bind(":forever", forever ? 1 : 0);
    // With no days, NULL is bound. Answers false when no recording has this id, whatever its
    // state.
    if (days)
        update.bind(":days", *days);
    else
        update.bind(":days");
    update.bind(":id", id);
    return update.exec() > 0;
}

}  // namespace schedule
