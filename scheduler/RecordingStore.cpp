#include "scheduler/RecordingStore.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <filesystem>

namespace schedule {

namespace {

constexpr const char* kSelectRecordings =
    "SELECT r.id, r.channel_id, c.name, c.address, r.title, r.start, r.stop, r.pre, r.post, r.profile, "
    "r.profiles_file, r.file, r.state, r.pid, r.pid_start_ticks, r.launches, r.exit_status, r.size, r.restarts, "
    "r.log, r.note, r.series_id FROM recordings r JOIN channels c ON c.id = r.channel_id ";

template <typename T>
std::optional<T> Optional(const SQLite::Column& column) {
    if (column.isNull()) return std::nullopt;
    return static_cast<T>(column.getInt64());
}

Recording RecordingFrom(SQLite::Statement& row) {
    Recording recording;
    recording.Id = row.getColumn(0).getInt64();
    recording.ChannelId = row.getColumn(1).getInt64();
    recording.ChannelName = row.getColumn(2).getString();
    recording.Address = row.getColumn(3).getString();
    recording.Title = row.getColumn(4).getString();
    recording.Start = FromUnix(row.getColumn(5).getInt64());
    recording.Stop = FromUnix(row.getColumn(6).getInt64());
    recording.Pre = std::chrono::seconds(row.getColumn(7).getInt64());
    recording.Post = std::chrono::seconds(row.getColumn(8).getInt64());
    recording.Profile = row.getColumn(9).getString();
    recording.ProfilesFile = row.getColumn(10).getString();
    recording.File = row.getColumn(11).getString();
    recording.State = row.getColumn(12).getString();
    if (!row.getColumn(13).isNull())
        recording.Process = ProcessIdentity{static_cast<pid_t>(row.getColumn(13).getInt64()),
                                            static_cast<uint64_t>(row.getColumn(14).getInt64())};
    recording.Launches = row.getColumn(15).getInt();
    recording.ExitStatus = Optional<int>(row.getColumn(16));
    recording.Size = Optional<int64_t>(row.getColumn(17));
    recording.Restarts = Optional<int>(row.getColumn(18));
    recording.Log = row.getColumn(19).getString();
    recording.Note = row.getColumn(20).getString();
    recording.SeriesId = Optional<int64_t>(row.getColumn(21));
    return recording;
}

bool FileNameTaken(SQLite::Database& database, const std::string& path) {
    if (std::filesystem::exists(path)) return true;
    SQLite::Statement query(database, "SELECT 1 FROM recordings WHERE file = ? AND state <> 'cancelled'");
    query.bind(1, path);
    return query.executeStep();
}

template <typename Value>
void BindOptional(SQLite::Statement& statement, int index, const std::optional<Value>& value) {
    if (value)
        statement.bind(index, static_cast<int64_t>(*value));
    else
        statement.bind(index);
}

}  // namespace

std::string UnusedFileName(SQLite::Database& database, const std::string& path) {
    if (!FileNameTaken(database, path)) return path;
    const std::filesystem::path original(path);
    for (int number = 2;; ++number) {
        const std::filesystem::path candidate =
            original.parent_path() / (original.stem().string() + " (" + std::to_string(number) + ")" + original.extension().string());
        if (!FileNameTaken(database, candidate.string())) return candidate.string();
    }
}

std::optional<int64_t> InsertRecording(SQLite::Database& database, const RecordingPlan& plan) {
    SQLite::Statement insert(database,
                             "INSERT OR IGNORE INTO recordings(channel_id, title, start, stop, pre, post, profile, "
                             "profiles_file, file, series_id) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, plan.ChannelId);
    insert.bind(2, plan.Title);
    insert.bind(3, ToUnix(plan.Start));
    insert.bind(4, ToUnix(plan.Stop));
    insert.bind(5, static_cast<int64_t>(plan.Pre.count()));
    insert.bind(6, static_cast<int64_t>(plan.Post.count()));
    insert.bind(7, plan.Profile);
    insert.bind(8, plan.ProfilesFile);
    insert.bind(9, plan.File);
    BindOptional(insert, 10, plan.SeriesId);
    if (insert.exec() == 0) return std::nullopt;
    return database.getLastInsertRowid();
}

std::vector<Recording> ListRecordings(SQLite::Database& database) {
    SQLite::Statement query(database, std::string(kSelectRecordings) + "WHERE r.state <> 'cancelled' ORDER BY r.start - r.pre, r.id");
    std::vector<Recording> recordings;
    while (query.executeStep()) recordings.push_back(RecordingFrom(query));
    return recordings;
}

std::optional<Recording> FindRecording(SQLite::Database& database, int64_t id) {
    SQLite::Statement query(database, std::string(kSelectRecordings) + "WHERE r.id = ? AND r.state <> 'cancelled'");
    query.bind(1, id);
    if (!query.executeStep()) return std::nullopt;
    return RecordingFrom(query);
}

std::optional<Recording> RemoveRecording(SQLite::Database& database, int64_t id) {
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    std::optional<Recording> recording = FindRecording(database, id);
    if (!recording) return std::nullopt;
    SQLite::Statement remove(database, recording->SeriesId ? "UPDATE recordings SET state = 'cancelled' WHERE id = ?"
                                                           : "DELETE FROM recordings WHERE id = ?");
    remove.bind(1, id);
    remove.exec();
    transaction.commit();
    return recording;
}

void MarkLaunched(SQLite::Database& database, int64_t id, const ProcessIdentity& process, const std::string& log) {
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement update(database,
                             "UPDATE recordings SET state = 'running', pid = ?, pid_start_ticks = ?, "
                             "launches = launches + 1, launched_at = unixepoch(), log = ? WHERE id = ?");
    update.bind(1, static_cast<int64_t>(process.Pid));
    update.bind(2, static_cast<int64_t>(process.StartTicks));
    update.bind(3, log);
    update.bind(4, id);
    update.exec();
    transaction.commit();
}

void MarkScheduledAgain(SQLite::Database& database, int64_t id, const std::string& note) {
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement update(database,
                             "UPDATE recordings SET state = 'scheduled', pid = NULL, pid_start_ticks = NULL, note = ? "
                             "WHERE id = ?");
    update.bind(1, note);
    update.bind(2, id);
    update.exec();
    transaction.commit();
}

void MarkEnded(SQLite::Database& database, int64_t id, const Outcome& outcome) {
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement update(database,
                             "UPDATE recordings SET state = ?, pid = NULL, pid_start_ticks = NULL, exit_status = ?, "
                             "size = ?, restarts = ?, note = ?, ended_at = unixepoch() WHERE id = ? AND state <> 'cancelled'");
    update.bind(1, outcome.State);
    BindOptional(update, 2, outcome.ExitStatus);
    BindOptional(update, 3, outcome.Size);
    BindOptional(update, 4, outcome.Restarts);
    update.bind(5, outcome.Note);
    update.bind(6, id);
    update.exec();
    transaction.commit();
}

}  // namespace schedule
