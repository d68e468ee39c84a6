/*
 * Keeps the schedule's recordings in an SQLite table joined to their channel, reads rows into
 * Recording values and writes each change of state. The reads share one column list, which
 * RecordingFrom maps. State changes run in IMMEDIATE transactions whose WHERE clauses check the
 * current state and launch token. A launch claimed by ClaimLaunch, given its pid by RecordProcess
 * and closed by MarkEnded therefore only touches a row still held by that launch's token.
 */
#include "scheduler/RecordingStore.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <filesystem>

namespace schedule {

namespace {

// RecordingFrom reads columns 0 to 21 by position, so they must keep this order. The trailing
// space lets callers append their WHERE clause directly.
constexpr const char* kSelectRecordings =
    "SELECT r.id, r.channel_id, c.name, c.address, r.title, r.start, r.stop, r.pre, r.post, r.profile, "
    "r.profiles_file, r.file, r.state, r.pid, r.pid_start_ticks, r.launches, r.exit_status, r.size, r.restarts, "
    "r.log, r.note, r.series_id, r.launch_token, r.recorded_ms, r.files, r.ordered_stop, r.reason FROM recordings r JOIN channels c ON c.id = r.channel_id ";

// NULL gives none; any other value is read as a 64-bit integer and narrowed to T.
template <typename T>
std::optional<T> Optional(const SQLite::Column& column) {
    if (column.isNull()) return std::nullopt;
    return static_cast<T>(column.getInt64());
}

// A trailing newline adds no empty last line, so "a\nb\n" gives two lines and an empty text gives
// none. A list round-trips through JoinLines only while no entry is empty or holds a newline.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A newline is added only once the text is non-empty, so {"", "x"} joins to "x".
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

// The pid and its start ticks are kept only together, keyed on the pid being non-null. An empty
// files column gives an empty list, which TakeOver reads as the launch writing to File itself.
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
    if (const SQLite::Column token = row.getColumn("launch_token"); !token.isNull()) recording.LaunchToken = token.getString();
    recording.RecordedMs = row.getColumn("recorded_ms").getInt64();
    recording.Files = SplitLines(row.getColumn("files").getString());
    if (const SQLite::Column stop = row.getColumn("ordered_stop"); !stop.isNull())
        recording.OrderedStop = FromUnix(stop.getInt64());
    recording.Reason = row.getColumn("reason").getString();
    return recording;
}

std::vector<Recording> RecordingsOf(SQLite::Statement& query) {
    std::vector<Recording> recordings;
    while (query.executeStep()) recordings.push_back(RecordingFrom(query));
    return recordings;
}

// A name is taken when a file exists there or any recording not cancelled uses it, finished or
// still to come.
bool FileNameTaken(SQLite::Database& database, const std::string& path) {
    if (std::filesystem::exists(path)) return true;
    SQLite::Statement query(database, "SELECT 1 FROM recordings WHERE file = ? AND state <> 'cancelled'");
    query.bind(1, path);
    return query.executeStep();
}

template <typename Value, typename Key>
void BindOptional(SQLite::Statement& statement, Key index, const std::optional<Value>& value) {
    if (value)
        statement.bind(index, static_cast<int64_t>(*value));
    else
        statement.bind(index);
}

}  // namespace

// With "/rec/show.ts" and "/rec/show (2).ts" both taken, this returns "/rec/show (3).ts". The
// search has no upper bound.
std::string UnusedFileName(SQLite::Database& database, const std::string& path) {
    if (!FileNameTaken(database, path)) return path;
    const std::filesystem::path original(path);
    for (int number = 2;; ++number) {
        const std::filesystem::path candidate =
            original.parent_path() / (original.stem().string() + " (" + std::to_string(number) + ")" + original.extension().string());
        if (!FileNameTaken(database, candidate.string())) return candidate.string();
    }
}

// OR IGNORE turns a constraint conflict into no row. exec then reports 0 changes and none is
// returned; otherwise the new row's id is returned.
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
    // IMMEDIATE takes the write lock before the read, so the row changed is the row found. An
    // early return leaves the uncommitted transaction to roll back when it is destroyed.
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    std::optional<Recording> recording = FindRecording(database, id);
    if (!recording) return std::nullopt;
    // The value returned is the row as read before this change, old state included. RemoveCommand
    // uses that state to decide whether to stop a recorder.
    SQLite::Statement remove(database, recording->SeriesId ? "UPDATE recordings SET state = 'cancelled' WHERE id = ?"
                                                           : "DELETE FROM recordings WHERE id = ?");
    remove.bind(1, id);
    remove.exec();
    transaction.commit();
    return recording;
}

std::optional<TimePoint> NextWindowStart(SQLite::Database& database) {
    SQLite::Statement query(database, "SELECT start - pre AS window_start FROM recordings WHERE state = 'scheduled' "
                                      "ORDER BY start - pre LIMIT 1");
    if (!query.executeStep()) return std::nullopt;
    return FromUnix(query.getColumn("window_start").getInt64());
}

std::vector<Recording> DueRecordings(SQLite::Database& database, TimePoint now) {
    // A window whose stop has also passed is still due here; StartDue marks it missed.
    SQLite::Statement query(database, std::string(kSelectRecordings) +
                                          "WHERE r.state = 'scheduled' AND r.start - r.pre <= :now ORDER BY r.start - r.pre, r.id");
    query.bind(":now", ToUnix(now));
    return RecordingsOf(query);
}

std::vector<Recording> RunningRecordings(SQLite::Database& database) {
    SQLite::Statement query(database, std::string(kSelectRecordings) + "WHERE r.state = 'running' ");
    return RecordingsOf(query);
}

bool ClaimLaunch(SQLite::Database& database, const Recording& recording, const LaunchClaim& launch) {
    // The WHERE clause is the claim: a scheduled row, or a running one still under the previous
    // token. exec changes 1 row only for the first of two racing claims. The pid is cleared so
    // that no stale process stands for this launch before RecordProcess writes the new one.
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement update(
        database,
        "UPDATE recordings SET state = 'running', launch_token = :token, pid = NULL, pid_start_ticks = NULL, "
        "launches = launches + 1, launched_at = unixepoch(), log = :log, ordered_stop = :stop, recorded_ms = :recorded, "
        "restarts = :restarts, files = :files, note = '', reason = '' "
        "WHERE id = :id AND (state = 'scheduled' OR (state = 'running' AND launch_token IS :previous))");
    update.bind(":token", launch.Token);
    update.bind(":log", launch.Log);
    update.bind(":stop", ToUnix(launch.OrderedStop));
    update.bind(":recorded", recording.RecordedMs);
    BindOptional(update, ":restarts", recording.Restarts);
    // A relaunch into "show (2).mkv" adds that name, while appending to the main file, or to a
    // name already listed, adds nothing.
    std::vector<std::string> files = recording.Files;
    if (launch.File != recording.File && std::find(files.begin(), files.end(), launch.File) == files.end())
        files.push_back(launch.File);
    update.bind(":files", JoinLines(files));
    update.bind(":id", recording.Id);
    // With no previous token, :previous is NULL, and IS matches it only against a NULL
    // launch_token.
    if (recording.LaunchToken)
        update.bind(":previous", *recording.LaunchToken);
    else
        update.bind(":previous");
    const bool claimed = update.exec() == 1;
    transaction.commit();
    return claimed;
}

void RecordProcess(SQLite::Database& database, int64_t id, const std::string& token, const ProcessIdentity& process) {
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    // Nothing is written once the row has another token or has left the running state.
    SQLite::Statement update(database, "UPDATE recordings SET pid = :pid, pid_start_ticks = :ticks "
                                       "WHERE id = :id AND launch_token = :token AND state = 'running'");
    update.bind(":pid", static_cast<int64_t>(process.Pid));
    update.bind(":ticks", static_cast<int64_t>(process.StartTicks));
    update.bind(":id", id);
    update.bind(":token", token);
    update.exec();
    transaction.commit();
}

void MarkEnded(SQLite::Database& database, int64_t id, const std::optional<std::string>& token, const Outcome& outcome) {
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    // A NULL token closes a recording never launched, such as a missed one or a conflict; a given
    // token closes only that launch. A cancelled row keeps its state, and the pid is cleared so
    // that TakeOver stops looking for a process.
    SQLite::Statement update(database,
                             "UPDATE recordings SET state = :state, pid = NULL, pid_start_ticks = NULL, "
                             "exit_status = :exit, size = :size, restarts = :restarts, note = :note, "
                             "recorded_ms = :recorded, reason = :reason, ended_at = unixepoch() "
                             "WHERE id = :id AND launch_token IS :token AND state <> 'cancelled'");
    update.bind(":state", outcome.State);
    BindOptional(update, ":exit", outcome.ExitStatus);
    BindOptional(update, ":size", outcome.Size);
    BindOptional(update, ":restarts", outcome.Restarts);
    update.bind(":note", outcome.Note);
    update.bind(":recorded", outcome.RecordedMs);
    update.bind(":reason", outcome.Reason);
    update.bind(":id", id);
    if (token)
        update.bind(":token", *token);
    else
        update.bind(":token");
    update.exec();
    transaction.commit();
}

}  // namespace schedule
