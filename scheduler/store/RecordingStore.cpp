/*
 * Reads and writes the recordings table. One shared SELECT, joined with channels, feeds every
 * lister, and RecordingFrom turns each row into a Recording using column indexes looked up once
 * per statement. RecordingWriter keeps three prepared statements for planning new rows, while each
 * free function runs one query or one IMMEDIATE transaction. States always go into SQL as bound
 * names. Updates tied to a launch match on its launch token, so a call carrying a token that no
 * longer matches changes no row. MarkEnded also notes the end in the history and finishes removals
 * that were requested while a recorder ran.
 */
#include "scheduler/store/RecordingStore.h"

#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "recorder/TextLines.h"
#include "scheduler/store/HistoryStore.h"

namespace schedule {

namespace {

// Ends with a space so callers can append their WHERE clause directly. It is an inner join, so a
// recording whose channel row is absent never appears in any listing built on it.
constexpr const char* kSelectRecordings =
    "SELECT r.id, r.channel_id, c.name AS channel_name, c.address, r.title, r.start, r.stop, r.pre, r.post, r.profile, "
    "r.profiles_file, r.file, r.state, r.pid, r.pid_start_ticks, r.launches, r.exit_status, r.size, r.restarts, "
    "r.log, r.note, r.series_id, r.priority, r.guide_channel, r.guide_start, r.guide_title, r.reason, r.episode_label, "
    "r.launch_token, r.recorded_ms, r.files, r.ordered_stop, r.space_warning, r.launched_at, r.stop_requested, "
    "r.file_device, r.file_inode, r.removal_requested, r.sub_title, r.keep_days, r.keep_forever, r.planned_why, "
    "r.after_exit, r.after_outcome "
    "FROM recordings r JOIN channels c ON c.id = r.channel_id ";

// A NULL column gives nullopt. Any other value is read as 64 bits and narrowed to T without a
// check.
template <typename T>
std::optional<T> Optional(const SQLite::Column& column) {
    if (column.isNull()) return std::nullopt;
    return static_cast<T>(column.getInt64());
}

// Binds a state by its stored name from StateName, so no query text spells a state out.
void BindState(SQLite::Statement& statement, const char* parameter, RecordingState state) {
    statement.bind(parameter, std::string(StateName(state)));
}

// An empty optional binds SQL NULL; a present one binds as a 64-bit integer.
template <typename Value>
void BindOptional(SQLite::Statement& statement, const char* parameter, const std::optional<Value>& value) {
    if (value)
        statement.bind(parameter, static_cast<int64_t>(*value));
    else
        statement.bind(parameter);
}

// The columns of kSelectRecordings, looked up by name once per statement rather than at each row.
struct RecordingColumns {
    // getColumnIndex throws for a name the statement does not return, so this works only on
    // statements built from kSelectRecordings. The indexes belong to that one statement.
    explicit RecordingColumns(SQLite::Statement& query)
        : Id(query.getColumnIndex("id")), ChannelId(query.getColumnIndex("channel_id")),
          ChannelName(query.getColumnIndex("channel_name")), Address(query.getColumnIndex("address")),
          Title(query.getColumnIndex("title")), Start(query.getColumnIndex("start")), Stop(query.getColumnIndex("stop")),
          Pre(query.getColumnIndex("pre")), Post(query.getColumnIndex("post")), Profile(query.getColumnIndex("profile")),
          ProfilesFile(query.getColumnIndex("profiles_file")), File(query.getColumnIndex("file")),
          State(query.getColumnIndex("state")), Pid(query.getColumnIndex("pid")),
          PidStartTicks(query.getColumnIndex("pid_start_ticks")), Launches(query.getColumnIndex("launches")),
          ExitStatus(query.getColumnIndex("exit_status")), Size(query.getColumnIndex("size")),
          Restarts(query.getColumnIndex("restarts")), Log(query.getColumnIndex("log")), Note(query.getColumnIndex("note")),
          SeriesId(query.getColumnIndex("series_id")), Priority(query.getColumnIndex("priority")),
          GuideChannel(query.getColumnIndex("guide_channel")), GuideStart(query.getColumnIndex("guide_start")),
          GuideTitle(query.getColumnIndex("guide_title")), Reason(query.getColumnIndex("reason")),
          EpisodeLabel(query.getColumnIndex("episode_label")),
          LaunchToken(query.getColumnIndex("launch_token")), RecordedMs(query.getColumnIndex("recorded_ms")),
          Files(query.getColumnIndex("files")), OrderedStop(query.getColumnIndex("ordered_stop")),
          SpaceWarning(query.getColumnIndex("space_warning")), LaunchedAt(query.getColumnIndex("launched_at")),
          StopRequested(query.getColumnIndex("stop_requested")), FileDevice(query.getColumnIndex("file_device")),
          FileInode(query.getColumnIndex("file_inode")), RemovalRequested(query.getColumnIndex("removal_requested")),
          SubTitle(query.getColumnIndex("sub_title")), KeepDays(query.getColumnIndex("keep_days")),
          KeepForever(query.getColumnIndex("keep_forever")), PlannedWhy(query.getColumnIndex("planned_why")),
          AfterExit(query.getColumnIndex("after_exit")), AfterOutcome(query.getColumnIndex("after_outcome")) {}
    int Id, ChannelId, ChannelName, Address, Title, Start, Stop, Pre, Post, Profile, ProfilesFile, File, State, Pid,
        PidStartTicks, Launches, ExitStatus, Size, Restarts, Log, Note, SeriesId, Priority, GuideChannel, GuideStart,
        GuideTitle, Reason, EpisodeLabel, LaunchToken, RecordedMs, Files, OrderedStop, SpaceWarning, LaunchedAt,
        StopRequested, FileDevice, FileInode, RemovalRequested, SubTitle, KeepDays, KeepForever, PlannedWhy, AfterExit,
        AfterOutcome;
};

// Puts a newline between lines and none after the last. For example {"a.ts", "b.ts"} becomes
// "a.ts\nb.ts". The separator depends on the text built so far, so leading empty lines vanish:
// {"", "b.ts"} becomes "b.ts". An empty vector gives "".
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

// Reads the statement's current row, so it must be called after executeStep has returned true.
Recording RecordingFrom(SQLite::Statement& row, const RecordingColumns& column) {
    Recording recording;
    recording.Id = row.getColumn(column.Id).getInt64();
    recording.ChannelId = row.getColumn(column.ChannelId).getInt64();
    recording.ChannelName = row.getColumn(column.ChannelName).getString();
    recording.Address = row.getColumn(column.Address).getString();
    recording.Title = row.getColumn(column.Title).getString();
    recording.Start = FromUnix(row.getColumn(column.Start).getInt64());
    recording.Stop = FromUnix(row.getColumn(column.Stop).getInt64());
    recording.Pre = std::chrono::seconds(row.getColumn(column.Pre).getInt64());
    recording.Post = std::chrono::seconds(row.getColumn(column.Post).getInt64());
    recording.Profile = row.getColumn(column.Profile).getString();
    recording.ProfilesFile = row.getColumn(column.ProfilesFile).getString();
    recording.File = row.getColumn(column.File).getString();
    // StateNamed throws for an unknown name, so one bad row ends the whole listing that reads it.
    recording.State = StateNamed(row.getColumn(column.State).getString());
    // Process is set only when pid is non-NULL. pid_start_ticks is then read as signed 64 bits and
    // cast back to unsigned bit for bit, which is how RecordProcess stores it.
    if (!row.getColumn(column.Pid).isNull())
        recording.Process = ProcessIdentity{row.getColumn(column.Pid).getInt64(),
                                            static_cast<uint64_t>(row.getColumn(column.PidStartTicks).getInt64())};
    recording.Launches = row.getColumn(column.Launches).getInt();
    recording.ExitStatus = Optional<int>(row.getColumn(column.ExitStatus));
    recording.Size = Optional<int64_t>(row.getColumn(column.Size));
    recording.Restarts = Optional<int>(row.getColumn(column.Restarts));
    recording.Log = row.getColumn(column.Log).getString();
    recording.Note = FromStoredForm(row.getColumn(column.Note).getString());
    recording.SeriesId = Optional<int64_t>(row.getColumn(column.SeriesId));
    recording.Priority = row.getColumn(column.Priority).getInt64();
    // Origin is present only when guide_channel is set; guide_start and guide_title are read
    // together with it.
    if (!row.getColumn(column.GuideChannel).isNull())
        recording.Origin = AiringOrigin{row.getColumn(column.GuideChannel).getString(),
                                        FromUnix(row.getColumn(column.GuideStart).getInt64()),
                                        row.getColumn(column.GuideTitle).getString()};
    recording.Reason = FromStoredForm(row.getColumn(column.Reason).getString());
    recording.EpisodeLabel = row.getColumn(column.EpisodeLabel).getString();
    if (const SQLite::Column token = row.getColumn(column.LaunchToken); !token.isNull())
        recording.LaunchToken = token.getString();
    recording.RecordedMs = row.getColumn(column.RecordedMs).getInt64();
    // Holds the newline-joined list that ClaimLaunch writes through JoinLines.
    recording.Files = NonEmptyLines(SplitTextLines(row.getColumn(column.Files).getString()));
    if (const SQLite::Column stop = row.getColumn(column.OrderedStop); !stop.isNull())
        recording.OrderedStop = FromUnix(stop.getInt64());
    recording.SpaceWarning = FromStoredForm(row.getColumn(column.SpaceWarning).getString());
    if (const SQLite::Column launched = row.getColumn(column.LaunchedAt); !launched.isNull())
        recording.LaunchedAt = FromUnix(launched.getInt64());
    recording.StopRequested = row.getColumn(column.StopRequested).getInt() != 0;
    recording.FileKept = StoredFileIdentity(row.getColumn(column.FileDevice), row.getColumn(column.FileInode));
    recording.RemovalRequested = row.getColumn(column.RemovalRequested).getInt() != 0;
    recording.SubTitle = row.getColumn(column.SubTitle).getString();
    recording.KeepDays = Optional<int>(row.getColumn(column.KeepDays));
    recording.KeepForever = row.getColumn(column.KeepForever).getInt() != 0;
    recording.PlannedWhy = FromStoredForm(row.getColumn(column.PlannedWhy).getString());
    recording.AfterExit = Optional<int>(row.getColumn(column.AfterExit));
    recording.AfterOutcome = FromStoredForm(row.getColumn(column.AfterOutcome).getString());
    return recording;
}

// Collects every row in memory before returning.
std::vector<Recording> AllRows(SQLite::Statement& query) {
    const RecordingColumns columns(query);
    std::vector<Recording> recordings;
    while (query.executeStep()) recordings.push_back(RecordingFrom(query, columns));
    return recordings;
}

}  // namespace

// Prepares the three statements once. SQLite's reset keeps bindings, so the :cancelled state bound
// below stays bound for every later call, and each method rebinds only its own parameters.
RecordingWriter::RecordingWriter(SQLite::Database& database)
    : database_(database),
      fileTaken_(database, "SELECT 1 FROM recordings WHERE file = :file AND state <> :cancelled"),
      insert_(database,
              "INSERT OR IGNORE INTO recordings(channel_id, title, start, stop, pre, post, profile, profiles_file, file, "
              "series_id, priority, guide_channel, guide_start, guide_title) VALUES(:channel_id, :title, :start, :stop, "
              ":pre, :post, :profile, :profiles_file, :file, :series_id, :priority, :guide_channel, :guide_start, "
              ":guide_title)"),
      plannedFrom_(database,
                   "SELECT id FROM recordings WHERE guide_channel = :guide_channel AND guide_start = :guide_start "
                   "AND state <> :cancelled ORDER BY id LIMIT 1") {
    BindState(fileTaken_, ":cancelled", RecordingState::Cancelled);
    BindState(plannedFrom_, ":cancelled", RecordingState::Cancelled);
}

// A name counts as taken when a file with that path exists on disk, or when any recording that is
// not cancelled already names it, even if its file has not been written yet.
bool RecordingWriter::FileNameTaken(const std::string& path) {
    if (std::filesystem::exists(path)) return true;
    // The statement is reused, so it has to be reset before it is rebound and stepped again.
    fileTaken_.reset();
    fileTaken_.bind(":file", path);
    return fileTaken_.executeStep();
}

// Returns the path unchanged when it is free. Otherwise it inserts a counter before the extension,
// starting at 2: "/rec/News.ts" tries "/rec/News (2).ts", then "/rec/News (3).ts", and so on. The
// loop has no upper bound.
std::string RecordingWriter::UnusedFileName(const std::string& path) {
    if (!FileNameTaken(path)) return path;
    const std::filesystem::path original(path);
    for (int number = 2;; ++number) {
        const std::filesystem::path candidate =
            original.parent_path() / (original.stem().string() + " (" + std::to_string(number) + ")" + original.extension().string());
        if (!FileNameTaken(candidate.string())) return candidate.string();
    }
}

// INSERT OR IGNORE means a row rejected by a constraint makes exec return 0, which gives nullopt
// instead of an exception. When a row is added, the result is its new rowid.
std::optional<int64_t> RecordingWriter::Insert(const RecordingPlan& plan) {
    insert_.reset();
    insert_.bind(":channel_id", plan.ChannelId);
    insert_.bind(":title", plan.Title);
    insert_.bind(":start", ToUnix(plan.Start));
    insert_.bind(":stop", ToUnix(plan.Stop));
    insert_.bind(":pre", static_cast<int64_t>(plan.Pre.count()));
    insert_.bind(":post", static_cast<int64_t>(plan.Post.count()));
    insert_.bind(":profile", plan.Profile);
    insert_.bind(":profiles_file", plan.ProfilesFile);
    insert_.bind(":file", plan.File);
    // Binding NULL for an absent series matters because bindings survive reset, and a series id
    // from the previous insert would otherwise be reused.
    BindOptional(insert_, ":series_id", plan.SeriesId);
    insert_.bind(":priority", plan.Priority);
    if (plan.Origin) {
        insert_.bind(":guide_channel", plan.Origin->GuideChannel);
        insert_.bind(":guide_start", ToUnix(plan.Origin->Start));
        insert_.bind(":guide_title", plan.Origin->Title);
    } else {
        // All three guide columns are set to NULL together, for the same reason: a guide airing
        // bound by an earlier call must not carry over to this one.
        for (const char* parameter : {":guide_channel", ":guide_start", ":guide_title"}) insert_.bind(parameter);
    }
    if (insert_.exec() == 0) return std::nullopt;
    return database_.getLastInsertRowid();
}

// Finds the oldest row (lowest id) that is not cancelled and was planned from this guide channel
// and start. The guide title is not compared.
std::optional<int64_t> RecordingWriter::PlannedFrom(const AiringOrigin& origin) {
    plannedFrom_.reset();
    plannedFrom_.bind(":guide_channel", origin.GuideChannel);
    plannedFrom_.bind(":guide_start", ToUnix(origin.Start));
    if (!plannedFrom_.executeStep()) return std::nullopt;
    return plannedFrom_.getColumn("id").getInt64();
}

// Lists what list shows: each row that is not cancelled, plus cancelled rows with a non-empty
// reason, leaving out rows whose removal was requested. Rows are ordered by window start, then id.
// A recording starting at 20:00 with 120 seconds of pre sorts at 19:58.
void ForEachListed(SQLite::Database& database, const std::function<void(const Recording&)>& visit) {
    // Ordered as the index on the window's start keeps them, so that no sort is needed.
    SQLite::Statement query(database, std::string(kSelectRecordings) +
                                          "WHERE (r.state <> :cancelled OR r.reason <> '') AND r.removal_requested = 0 "
                                          "ORDER BY r.start - r.pre, r.id");
    BindState(query, ":cancelled", RecordingState::Cancelled);
    const RecordingColumns columns(query);
    while (query.executeStep()) visit(RecordingFrom(query, columns));
}

// Copies each visited recording into the vector, in the order ForEachListed gives.
std::vector<Recording> ListRecordings(SQLite::Database& database) {
    std::vector<Recording> recordings;
    ForEachListed(database, [&recordings](const Recording& recording) { recordings.push_back(recording); });
    return recordings;
}

namespace {

void VisitRows(SQLite::Statement& query, const std::function<void(const Recording&)>& visit) {
    const RecordingColumns columns(query);
    while (query.executeStep()) visit(RecordingFrom(query, columns));
}

}  // namespace

// Leaves out rows whose removal was requested, even if they are in the given state.
void ForEachInState(SQLite::Database& database, RecordingState state, const std::function<void(const Recording&)>& visit) {
    SQLite::Statement query(database, std::string(kSelectRecordings) + "WHERE r.state = :state AND r.removal_requested = 0 "
                                                                 "ORDER BY r.start - r.pre, r.id");
    BindState(query, ":state", state);
    VisitRows(query, visit);
}

// Pages backwards with a keyset. before is the last row of the previous page, and only rows
// strictly before it are taken. If the last page ended at window start 1000, id 7, the next page
// begins with window 1000 ids below 7, then windows below 1000. With no before, both bounds are
// INT64_MAX and the newest rows come first. Scheduled and running rows are excluded, and cancelled
// ones appear only with a reason.
void ForEachFinished(SQLite::Database& database, const std::optional<ListPosition>& before, size_t limit,
                     const std::function<void(const Recording&)>& visit) {
    // Along the index on the window's start, backwards: those still to come are passed over once.
    SQLite::Statement query(database, std::string(kSelectRecordings) +
                                          "WHERE r.start - r.pre <= :start AND (r.start - r.pre < :start OR r.id < :id) "
                                          "AND r.state NOT IN (:scheduled, :running) AND (r.state <> :cancelled OR r.reason <> '') "
                                          "ORDER BY r.start - r.pre DESC, r.id DESC LIMIT :limit");
    query.bind(":start", before ? ToUnix(before->WindowStart) : INT64_MAX);
    query.bind(":id", before ? before->Id : INT64_MAX);
    BindState(query, ":scheduled", RecordingState::Scheduled);
    BindState(query, ":running", RecordingState::Running);
    BindState(query, ":cancelled", RecordingState::Cancelled);
    query.bind(":limit", static_cast<int64_t>(limit));
    VisitRows(query, visit);
}

// ended_at is set only by MarkEnded. A row that never ended has NULL there, the comparison is not
// true, and the row is left out.
void ForEachEndedSince(SQLite::Database& database, TimePoint since, const std::function<void(const Recording&)>& visit) {
    SQLite::Statement query(database, std::string(kSelectRecordings) +
                                          "WHERE r.ended_at >= :since AND r.state <> :cancelled ORDER BY r.ended_at");
    query.bind(":since", ToUnix(since));
    BindState(query, ":cancelled", RecordingState::Cancelled);
    VisitRows(query, visit);
}

// Takes scheduled and running rows, sorted by window start, then id, then read position. This
// matches the order of the SQL listings.
std::vector<Recording> PendingRecordings(SQLite::Database& database) {
    SQLite::Statement query(database, std::string(kSelectRecordings) + "WHERE r.state IN (:scheduled, :running)");
    BindState(query, ":scheduled", RecordingState::Scheduled);
    BindState(query, ":running", RecordingState::Running);
    std::vector<Recording> rows = AllRows(query);
    // Sorted by key, then moved once: a recording is too large to be moved at each step of a sort.
    std::vector<std::tuple<TimePoint, int64_t, size_t>> order;
    order.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) order.emplace_back(rows[i].WindowStart(), rows[i].Id, i);
    std::sort(order.begin(), order.end());
    std::vector<Recording> recordings;
    recordings.reserve(rows.size());
    for (const auto& [start, id, index] : order) recordings.push_back(std::move(rows[index]));
    return recordings;
}

// Reads only the window, priority and state, without the channel join. Unlike PendingRecordings,
// it includes rows whose channel row is absent.
std::vector<PendingWindow> PendingWindows(SQLite::Database& database) {
    SQLite::Statement query(database,
                            "SELECT id, start - pre AS window_start, stop + post AS window_stop, priority, state "
                            "FROM recordings WHERE state IN (:scheduled, :running)");
    BindState(query, ":scheduled", RecordingState::Scheduled);
    BindState(query, ":running", RecordingState::Running);
    const int id = query.getColumnIndex("id"), start = query.getColumnIndex("window_start"),
              stop = query.getColumnIndex("window_stop"), priority = query.getColumnIndex("priority"),
              state = query.getColumnIndex("state");
    // The running flag comes from comparing the stored state text with Running's stored name.
    const std::string running(StateName(RecordingState::Running));
    std::vector<PendingWindow> windows;
    while (query.executeStep())
        windows.push_back({query.getColumn(id).getInt64(), FromUnix(query.getColumn(start).getInt64()),
                           FromUnix(query.getColumn(stop).getInt64()), query.getColumn(priority).getInt64(),
                           query.getColumn(state).getString() == running});
    return windows;
}

// Reuses one statement, resetting and rebinding it for each id. Results follow the order of ids.
// An id that is missing or cancelled is skipped silently, and a repeated id is visited again.
void ForEachRecordingOf(SQLite::Database& database, const std::vector<int64_t>& ids,
                        const std::function<void(const Recording&)>& visit) {
    SQLite::Statement query(database, std::string(kSelectRecordings) + "WHERE r.id = :id AND r.state <> :cancelled");
    BindState(query, ":cancelled", RecordingState::Cancelled);
    const RecordingColumns columns(query);
    for (int64_t id : ids) {
        query.reset();
        query.bind(":id", id);
        if (query.executeStep()) visit(RecordingFrom(query, columns));
    }
}

// A cancelled recording is not found, because ForEachRecordingOf excludes it.
std::optional<Recording> FindRecording(SQLite::Database& database, int64_t id) {
    std::optional<Recording> found;
    ForEachRecordingOf(database, {id}, [&found](const Recording& recording) { found = recording; });
    return found;
}

// How a recording is taken off depends on its state. A running one is only flagged for removal and
// stopping, and its row stays until MarkEnded sees the flag. A series member is marked cancelled
// and its row stays. Any other recording is deleted.
void TakeOffSchedule(SQLite::Database& database, const Recording& recording) {
    if (recording.State == RecordingState::Running) {
        SQLite::Statement mark(database, "UPDATE recordings SET removal_requested = 1, stop_requested = 1 WHERE id = :id");
        mark.bind(":id", recording.Id);
        mark.exec();
    } else if (recording.SeriesId) {
        SQLite::Statement cancel(database, "UPDATE recordings SET state = :cancelled WHERE id = :id");
        BindState(cancel, ":cancelled", RecordingState::Cancelled);
        cancel.bind(":id", recording.Id);
        cancel.exec();
    } else {
        SQLite::Statement remove(database, "DELETE FROM recordings WHERE id = :id");
        remove.bind(":id", recording.Id);
        remove.exec();
    }
}

std::optional<Recording> RemoveRecording(SQLite::Database& database, int64_t id) {
    // The IMMEDIATE transaction takes the write lock before the read, so the state that was read
    // still holds when TakeOffSchedule acts on it.
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    std::optional<Recording> recording = FindRecording(database, id);
    // Gives nullopt when the row is missing or cancelled, or when its removal was already
    // requested, so repeating the call is a no-op. Otherwise it returns the recording as it was
    // before the change.
    if (!recording || recording->RemovalRequested) return std::nullopt;
    TakeOffSchedule(database, *recording);
    transaction.commit();
    return recording;
}

// Changes pre, post and stop, but never start, and only while the row is still in the caller's
// expected state and not being removed. False means no row matched, for example because its state
// moved on in the meantime.
bool ChangeTimes(SQLite::Database& database, int64_t id, RecordingState state, const RecordingTimes& times) {
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement update(database, "UPDATE recordings SET pre = :pre, post = :post, stop = :stop "
                                       "WHERE id = :id AND state = :state AND removal_requested = 0");
    update.bind(":pre", static_cast<int64_t>(times.Pre.count()));
    update.bind(":post", static_cast<int64_t>(times.Post.count()));
    update.bind(":stop", ToUnix(times.Stop));
    update.bind(":id", id);
    BindState(update, ":state", state);
    const bool changed = update.exec() > 0;
    transaction.commit();
    return changed;
}

// Takes effect only for the launch that holds this token. A stale token changes nothing, and no
// error is reported.
void KeepOrderedStop(SQLite::Database& database, int64_t id, const std::string& token, TimePoint stop) {
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement update(database, "UPDATE recordings SET ordered_stop = :stop WHERE id = :id AND launch_token = :token");
    update.bind(":stop", ToUnix(stop));
    update.bind(":id", id);
    update.bind(":token", token);
    update.exec();
    transaction.commit();
}

// Answers for every state except scheduled, cancelled included. The file identity is nullopt until
// KeepFileIdentity has stored both parts.
std::optional<RecordedFile> RecordingFile(SQLite::Database& database, int64_t id) {
    SQLite::Statement query(database, "SELECT file, file_device, file_inode FROM recordings "
                                      "WHERE id = :id AND state <> :scheduled");
    query.bind(":id", id);
    BindState(query, ":scheduled", RecordingState::Scheduled);
    if (!query.executeStep()) return std::nullopt;
    return RecordedFile{query.getColumn("file").getString(),
                        StoredFileIdentity(query.getColumn("file_device"), query.getColumn("file_inode"))};
}

bool RequestStop(SQLite::Database& database, int64_t id) {
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    // Only a running recording can be asked to stop; for any other state the result is false.
    SQLite::Statement update(database, "UPDATE recordings SET stop_requested = 1 WHERE id = :id AND state = :running");
    update.bind(":id", id);
    BindState(update, ":running", RecordingState::Running);
    const bool asked = update.exec() > 0;
    transaction.commit();
    return asked;
}

bool SetPriority(SQLite::Database& database, int64_t id, int64_t priority) {
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    // Any state but cancelled accepts the change, including ended recordings.
    SQLite::Statement update(database, "UPDATE recordings SET priority = :priority WHERE id = :id AND state <> :cancelled");
    update.bind(":priority", priority);
    update.bind(":id", id);
    BindState(update, ":cancelled", RecordingState::Cancelled);
    const bool changed = update.exec() > 0;
    transaction.commit();
    return changed;
}

// Gives the earliest window start among scheduled rows, even one already in the past, or nullopt
// when nothing is scheduled.
std::optional<TimePoint> NextWindowStart(SQLite::Database& database) {
    SQLite::Statement query(database, "SELECT start - pre AS window_start FROM recordings WHERE state = :scheduled "
                                      "ORDER BY start - pre LIMIT 1");
    BindState(query, ":scheduled", RecordingState::Scheduled);
    if (!query.executeStep()) return std::nullopt;
    return FromUnix(query.getColumn("window_start").getInt64());
}

// Returns every scheduled recording whose window has opened by now, earliest first.
std::vector<Recording> DueRecordings(SQLite::Database& database, TimePoint now) {
    SQLite::Statement query(database, std::string(kSelectRecordings) +
                                          "WHERE r.state = :scheduled AND r.start - r.pre <= :now "
                                          "ORDER BY r.start - r.pre, r.id");
    BindState(query, ":scheduled", RecordingState::Scheduled);
    query.bind(":now", ToUnix(now));
    const RecordingColumns columns(query);
    std::vector<Recording> recordings;
    while (query.executeStep()) recordings.push_back(RecordingFrom(query, columns));
    return recordings;
}

// Returns rows in no set order.
std::vector<Recording> RunningRecordings(SQLite::Database& database) {
    SQLite::Statement query(database, std::string(kSelectRecordings) + "WHERE r.state = :running");
    BindState(query, ":running", RecordingState::Running);
    const RecordingColumns columns(query);
    std::vector<Recording> recordings;
    while (query.executeStep()) recordings.push_back(RecordingFrom(query, columns));
    return recordings;
}

// Acts as a compare-and-set. It claims a scheduled row, or relaunches a running one only if the
// row's token still equals the token the caller read. Exactly one changed row means the claim
// succeeded. The claim clears pid, note and reason and counts one more launch.
bool ClaimLaunch(SQLite::Database& database, const Recording& recording, const LaunchClaim& launch) {
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement update(
        database,
        "UPDATE recordings SET state = :running, launch_token = :token, pid = NULL, pid_start_ticks = NULL, "
        "launches = launches + 1, launched_at = unixepoch(), log = :log, ordered_stop = :stop, recorded_ms = :recorded, "
        "restarts = :restarts, files = :files, note = '', reason = '', space_warning = :space_warning "
        "WHERE id = :id AND (state = :scheduled OR (state = :running AND launch_token IS :previous))");
    BindState(update, ":running", RecordingState::Running);
    BindState(update, ":scheduled", RecordingState::Scheduled);
    update.bind(":token", launch.Token);
    update.bind(":log", launch.Log);
    update.bind(":stop", ToUnix(launch.OrderedStop));
    update.bind(":recorded", recording.RecordedMs);
    BindOptional(update, ":restarts", recording.Restarts);
    // The new launch's file is added to the earlier files when it is neither the main file nor
    // listed already. With File "a.ts", Files {} and launch.File "a (2).ts", files becomes "a
    // (2).ts"; if the launch reuses "a.ts", files stays empty.
    std::vector<std::string> files = recording.Files;
    if (launch.File != recording.File && std::find(files.begin(), files.end(), launch.File) == files.end())
        files.push_back(launch.File);
    update.bind(":files", JoinLines(files));
    update.bind(":space_warning", StoredForm(launch.SpaceWarning));
    update.bind(":id", recording.Id);
    if (recording.LaunchToken)
        update.bind(":previous", *recording.LaunchToken);
    else
        update.bind(":previous");
    const bool claimed = update.exec() == 1;
    transaction.commit();
    return claimed;
}

// Stores the process only while the row is still running under this token. An outdated launch
// changes nothing.
void RecordProcess(SQLite::Database& database, int64_t id, const std::string& token, const ProcessIdentity& process) {
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement update(database, "UPDATE recordings SET pid = :pid, pid_start_ticks = :ticks "
                                       "WHERE id = :id AND launch_token = :token AND state = :running");
    BindState(update, ":running", RecordingState::Running);
    update.bind(":pid", static_cast<int64_t>(process.Pid));
    update.bind(":ticks", static_cast<int64_t>(process.StartTicks));
    update.bind(":id", id);
    update.bind(":token", token);
    update.exec();
    transaction.commit();
}

// Needs both columns; if either is NULL, no identity is returned.
std::optional<FileIdentity> StoredFileIdentity(const SQLite::Column& device, const SQLite::Column& inode) {
    if (device.isNull() || inode.isNull()) return std::nullopt;
    // Kept as SQLite's 64-bit integers, bit for bit.
    return FileIdentity{static_cast<uint64_t>(device.getInt64()), static_cast<uint64_t>(inode.getInt64())};
}

// Guarded by the token only, with no check on the state.
void KeepFileIdentity(SQLite::Database& database, int64_t id, const std::string& token, const FileIdentity& identity) {
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement update(database, "UPDATE recordings SET file_device = :device, file_inode = :inode "
                                       "WHERE id = :id AND launch_token = :token");
    update.bind(":device", static_cast<int64_t>(identity.Device));
    update.bind(":inode", static_cast<int64_t>(identity.Inode));
    update.bind(":id", id);
    update.bind(":token", token);
    update.exec();
    transaction.commit();
}

// Ends the launch whose token matches, compared with IS. A nullopt token therefore matches only
// rows that were never launched. Cancelled rows are never changed here. It sets ended_at, which
// ForEachEndedSince reads.
void MarkEnded(SQLite::Database& database, int64_t id, const std::optional<std::string>& token, const Outcome& outcome) {
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement update(database,
                             "UPDATE recordings SET state = :state, pid = NULL, pid_start_ticks = NULL, "
                             "exit_status = :exit, size = :size, restarts = :restarts, note = :note, "
                             "recorded_ms = :recorded, reason = :reason, ended_at = unixepoch() "
                             "WHERE id = :id AND launch_token IS :token AND state <> :cancelled");
    BindState(update, ":state", outcome.State);
    BindState(update, ":cancelled", RecordingState::Cancelled);
    BindOptional(update, ":exit", outcome.ExitStatus);
    BindOptional(update, ":size", outcome.Size);
    BindOptional(update, ":restarts", outcome.Restarts);
    update.bind(":note", StoredForm(outcome.Note));
    update.bind(":recorded", outcome.RecordedMs);
    update.bind(":reason", StoredForm(outcome.Reason));
    update.bind(":id", id);
    if (token)
        update.bind(":token", *token);
    else
        update.bind(":token");
    // The history keeps how it ended; a recording taken off while it ran goes now that its
    // recorder has ended.
    if (update.exec() > 0) {
        // Runs before the removal steps, while the row still exists.
        NoteInHistory(database, id);
        // The delete runs first, so the cancel below finds only flagged rows the delete left,
        // which are the series members.
        SQLite::Statement remove(database, "DELETE FROM recordings WHERE id = :id AND removal_requested = 1 AND series_id IS NULL");
        remove.bind(":id", id);
        remove.exec();
        // Clearing the reason removes the row from ForEachListed and ForEachFinished, which show
        // cancelled rows only when they carry a reason.
        SQLite::Statement cancel(database, "UPDATE recordings SET state = :cancelled, reason = '', removal_requested = 0 "
                                           "WHERE id = :id AND removal_requested = 1");
        BindState(cancel, ":cancelled", RecordingState::Cancelled);
        cancel.bind(":id", id);
        cancel.exec();
    }
    transaction.commit();
}

// Matches on the id alone, with no check on token or state.
void KeepAfterOutcome(SQLite::Database& database, int64_t id, const std::optional<int>& exitStatus, const Message& outcome) {
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement update(database, "UPDATE recordings SET after_exit = :exit, after_outcome = :outcome WHERE id = :id");
    BindOptional(update, ":exit", exitStatus);
    update.bind(":outcome", StoredForm(outcome));
    update.bind(":id", id);
    update.exec();
    transaction.commit();
}

}  // namespace schedule
