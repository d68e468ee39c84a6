/*
 * Keeps the history table of ended recordings, copied out of the recordings table so that each
 * entry outlives its recording. NoteInHistory writes or refreshes an entry and NoteDeleted marks
 * it deleted, so NoteInHistory must come first. The queries read entries through kSelectHistory
 * and EntryFrom, and the ones that decide whether an episode was recorded skip forgotten entries.
 */
#include "scheduler/store/HistoryStore.h"

#include <SQLiteCpp/Statement.h>

namespace schedule {

namespace {

constexpr const char* kSelectHistory =
    "SELECT id, recording_id, series_id, title, sub_title, episode_label, channel, start, stop, state, recorded_ms, "
    "reason, ended_at, deleted_at, deleted_why, forgotten FROM history ";

std::optional<TimePoint> OptionalTime(const SQLite::Column& column) {
    if (column.isNull()) return std::nullopt;
    return FromUnix(column.getInt64());
}

// States and messages are stored as text and read back with StateNamed and FromStoredForm. A NULL
// series or time becomes an empty optional.
HistoryEntry EntryFrom(SQLite::Statement& row) {
    HistoryEntry entry;
    entry.Id = row.getColumn("id").getInt64();
    entry.RecordingId = row.getColumn("recording_id").getInt64();
    if (const SQLite::Column series = row.getColumn("series_id"); !series.isNull()) entry.SeriesId = series.getInt64();
    entry.Title = row.getColumn("title").getString();
    entry.SubTitle = row.getColumn("sub_title").getString();
    entry.EpisodeLabel = row.getColumn("episode_label").getString();
    entry.Channel = row.getColumn("channel").getString();
    entry.Start = FromUnix(row.getColumn("start").getInt64());
    entry.Stop = FromUnix(row.getColumn("stop").getInt64());
    entry.State = StateNamed(row.getColumn("state").getString());
    entry.RecordedMs = row.getColumn("recorded_ms").getInt64();
    entry.Reason = FromStoredForm(row.getColumn("reason").getString());
    entry.EndedAt = OptionalTime(row.getColumn("ended_at"));
    entry.DeletedAt = OptionalTime(row.getColumn("deleted_at"));
    entry.DeletedWhy = FromStoredForm(row.getColumn("deleted_why").getString());
    entry.Forgotten = row.getColumn("forgotten").getInt() != 0;
    return entry;
}

}  // namespace

void NoteInHistory(SQLite::Database& database, int64_t recordingId) {
    // The entry is selected from the recording joined to its channel, so nothing is written when
    // either row is missing; the channel's name is copied as text. On a later call for the same
    // recording, only state, recorded_ms, reason and ended_at are refreshed. The title, times and
    // deletion marks stay as first written.
    SQLite::Statement upsert(
        database,
        "INSERT INTO history(recording_id, series_id, title, sub_title, episode_label, episode_key, channel, start, stop, "
        "state, recorded_ms, reason, ended_at) "
        "SELECT r.id, r.series_id, r.title, r.sub_title, r.episode_label, r.episode_key, c.name, r.start, r.stop, "
        "r.state, r.recorded_ms, r.reason, r.ended_at FROM recordings r JOIN channels c ON c.id = r.channel_id "
        "WHERE r.id = :id "
        "ON CONFLICT(recording_id) DO UPDATE SET state = excluded.state, recorded_ms = excluded.recorded_ms, "
        "reason = excluded.reason, ended_at = excluded.ended_at");
    upsert.bind(":id", recordingId);
    upsert.exec();
}

// This only updates an entry that already exists: with no history row for the recording, nothing
// changes, which is why it must follow NoteInHistory.
void NoteDeleted(SQLite::Database& database, int64_t recordingId, TimePoint when, const Message& why) {
    SQLite::Statement update(database,
                             "UPDATE history SET deleted_at = :when, deleted_why = :why WHERE recording_id = :id");
    update.bind(":when", ToUnix(when));
    update.bind(":why", StoredForm(why));
    update.bind(":id", recordingId);
    update.exec();
}

void ForEachHistoryEntry(SQLite::Database& database, const std::function<void(const HistoryEntry&)>& visit) {
    // SQLite sorts NULL lowest, so entries with no ended_at come last. Among equal ends, the
    // newest id comes first. Forgotten entries are visited too.
    SQLite::Statement query(database, std::string(kSelectHistory) + "ORDER BY ended_at DESC, id DESC");
    while (query.executeStep()) visit(EntryFrom(query));
}

std::optional<HistoryEntry> FindHistoryEntry(SQLite::Database& database, int64_t id) {
    SQLite::Statement query(database, std::string(kSelectHistory) + "WHERE id = :id");
    query.bind(":id", id);
    if (!query.executeStep()) return std::nullopt;
    return EntryFrom(query);
}

// SQLite counts a matched row as changed even when forgotten was already 1, so forgetting the same
// entry twice still answers true.
bool ForgetHistoryEntry(SQLite::Database& database, int64_t id) {
    SQLite::Statement update(database, "UPDATE history SET forgotten = 1 WHERE id = :id");
    update.bind(":id", id);
    return update.exec() > 0;
}

// One key may have several whole recordings; the oldest entry by id is answered.
std::optional<int64_t> RecordedWholeInHistory(SQLite::Database& database, const std::string& episodeKey) {
    SQLite::Statement query(database, "SELECT id FROM history WHERE episode_key = :key AND state = :done "
                                      "AND forgotten = 0 ORDER BY id LIMIT 1");
    query.bind(":key", episodeKey);
    query.bind(":done", std::string(StateName(RecordingState::Done)));
    if (!query.executeStep()) return std::nullopt;
    return query.getColumn("id").getInt64();
}

std::optional<HistoryEntry> FailedInHistory(SQLite::Database& database, const std::string& episodeKey) {
    // Any Done entry of the key that is not forgotten hides every failed or partial one, whatever
    // their times. The :key parameter appears twice, and one bind sets both.
    SQLite::Statement query(database, std::string(kSelectHistory) +
                                          "WHERE episode_key = :key AND state IN (:failed, :partial) AND forgotten = 0 "
                                          "AND NOT EXISTS (SELECT 1 FROM history w WHERE w.episode_key = :key AND "
                                          "w.state = :done AND w.forgotten = 0) ORDER BY id DESC LIMIT 1");
    query.bind(":key", episodeKey);
    query.bind(":failed", std::string(StateName(RecordingState::Failed)));
    query.bind(":partial", std::string(StateName(RecordingState::Partial)));
    query.bind(":done", std::string(StateName(RecordingState::Done)));
    if (!query.executeStep()) return std::nullopt;
    return EntryFrom(query);
}

// Forgotten entries count here. An entry whose ended_at is NULL never matches.
bool EndedNotWholeSince(SQLite::Database& database, TimePoint since) {
    SQLite::Statement query(database, "SELECT 1 FROM history WHERE ended_at >= :since AND state IN (:failed, :partial) "
                                      "LIMIT 1");
    query.bind(":since", ToUnix(since));
    query.bind(":failed", std::string(StateName(RecordingState::Failed)));
    query.bind(":partial", std::string(StateName(RecordingState::Partial)));
    return query.executeStep();
}

}  // namespace schedule
