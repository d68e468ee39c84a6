// The recordings of the schedule and what became of them.
#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "recorder/console/FileIdentity.h"
#include "scheduler/messages/Message.h"
#include "scheduler/platform/ProcessIdentity.h"
#include "scheduler/store/RecordingState.h"
#include "scheduler/readers/TimeText.h"

namespace schedule {

// The guide's airing a recording was planned from, as the guide names it, so that a
// newer guide can tell whether it moved or went.
struct AiringOrigin {
    std::string GuideChannel;  // the XMLTV channel id
    TimePoint Start;
    std::string Title;
    bool operator==(const AiringOrigin&) const = default;
};

// What a person asks for.
struct RecordingPlan {
    int64_t ChannelId = 0;
    std::string Title;
    TimePoint Start, Stop;  // the broadcast's own times
    std::chrono::seconds Pre{0}, Post{0};
    std::string Profile, ProfilesFile, File;
    std::optional<int64_t> SeriesId;
    // Higher first when tuners run short; among equals the earlier-added goes first.
    int64_t Priority = 0;
    std::optional<AiringOrigin> Origin;
};

struct Recording : RecordingPlan {
    int64_t Id = 0;
    std::string ChannelName, Address;
    RecordingState State = RecordingState::Scheduled;
    std::optional<ProcessIdentity> Process;
    int Launches = 0;
    std::optional<int> ExitStatus, Restarts;
    std::optional<int64_t> Size;
    std::string Log;
    Message Note;
    Message Reason;  // why it failed or was cancelled, from the recorder's end or the guide
    std::string EpisodeLabel;  // "S02E14" when the guide numbers the episode
    std::optional<std::string> LaunchToken;  // the running or last launch's
    int64_t RecordedMs = 0;                  // over every launch
    std::vector<std::string> Files;          // files written beside the first, " (2)"...
    std::optional<TimePoint> OrderedStop;    // the stop the running recorder was given
    Message SpaceWarning;                    // the last launch began with too little free space
    std::optional<TimePoint> LaunchedAt;     // the last launch's, on the wall clock
    bool StopRequested = false;              // a person asked to stop it now and keep it
    std::optional<FileIdentity> FileKept;    // of File, when a launch made or opened it
    bool RemovalRequested = false;           // taken off while running: goes once the runner has ended it
    std::string SubTitle;                    // the guide's, for the history
    std::optional<int> KeepDays;             // deleted that many days after it ended; else its rule's
    bool KeepForever = false;                // never deleted but by a person
    Message PlannedWhy;                      // planned again for an episode that failed before
    std::optional<int> AfterExit;            // the on-recorded command's exit status
    Message AfterOutcome;                    // how the on-recorded command ended; empty when none ran

    // When the recorder is to run: the broadcast with its padding.
    TimePoint WindowStart() const { return Start - Pre; }
    TimePoint WindowStop() const { return Stop + Post; }
};

// The statements a command adding many recordings runs for each, prepared once.
// Used in the caller's transaction.
class RecordingWriter {
public:
    explicit RecordingWriter(SQLite::Database& database);

    // A file name not taken by another recording nor by a file on disk: "NAME (2).ext"... when needed.
    std::string UnusedFileName(const std::string& path);

    // Adds a recording; nothing when its series already has that airing.
    std::optional<int64_t> Insert(const RecordingPlan& plan);

    // The recording, not cancelled, already planned from that airing.
    std::optional<int64_t> PlannedFrom(const AiringOrigin& origin);

private:
    bool FileNameTaken(const std::string& path);

    SQLite::Database& database_;
    SQLite::Statement fileTaken_, insert_, plannedFrom_;
};

// Every recording not cancelled, and those a newer guide cancelled (with their
// reason), earliest window first; one at a time, for long lists.
void ForEachListed(SQLite::Database& database, const std::function<void(const Recording&)>& visit);
std::vector<Recording> ListRecordings(SQLite::Database& database);
// The page's recordings, a part at a time, each read along an index.
// Those in one state, earliest window first: for those to come and those running.
void ForEachInState(SQLite::Database& database, RecordingState state, const std::function<void(const Recording&)>& visit);
// Where a page of finished recordings ended: the last one's window start and id.
struct ListPosition {
    TimePoint WindowStart;
    int64_t Id = 0;
};
// Up to `limit` finished recordings (and those a newer guide cancelled), latest window
// first, from after `before` when given.
void ForEachFinished(SQLite::Database& database, const std::optional<ListPosition>& before, size_t limit,
                     const std::function<void(const Recording&)>& visit);
// The recordings whose launch ended at or after `since`, not cancelled.
void ForEachEndedSince(SQLite::Database& database, TimePoint since, const std::function<void(const Recording&)>& visit);

// The recordings the runner has to start or watch: scheduled or running, earliest window first.
std::vector<Recording> PendingRecordings(SQLite::Database& database);
std::optional<Recording> FindRecording(SQLite::Database& database, int64_t id);
// The recordings of those ids not cancelled, in the ids' order; each looked up by its key.
void ForEachRecordingOf(SQLite::Database& database, const std::vector<int64_t>& ids,
                        const std::function<void(const Recording&)>& visit);

// What tuners a pending recording needs, and nothing more: read at each start the runner weighs.
struct PendingWindow {
    int64_t Id;
    TimePoint Start, Stop;  // padding included
    int64_t Priority;
    bool Running;
};
std::vector<PendingWindow> PendingWindows(SQLite::Database& database);

// Takes a recording off the schedule. One made for a series stays as cancelled, so
// that the next guide does not add that airing again. A running one stays, hidden from
// the lists and asked to stop, until the runner has ended its recorder (MarkEnded then
// takes it off).
// Returns what was removed.
std::optional<Recording> RemoveRecording(SQLite::Database& database, int64_t id);
// The same in the caller's transaction, for a recording read in it.
void TakeOffSchedule(SQLite::Database& database, const Recording& recording);

// When a recording is to run: its padding and the broadcast's stop.
struct RecordingTimes {
    std::chrono::seconds Pre{0}, Post{0};
    TimePoint Stop;
};
// Sets them on a recording still in `state` and not taken off; false otherwise. The runner
// tells a running recording's recorder of its new end.
bool ChangeTimes(SQLite::Database& database, int64_t id, RecordingState state, const RecordingTimes& times);

// Asks the runner to stop a running recording now and keep it; false when it is not running.
bool RequestStop(SQLite::Database& database, int64_t id);

// Sets a recording's priority; false when there is no such recording.
bool SetPriority(SQLite::Database& database, int64_t id, int64_t priority);

// How a launch ended.
struct Outcome {
    RecordingState State = RecordingState::Failed;
    std::optional<int> ExitStatus, Restarts;
    std::optional<int64_t> Size;
    Message Note;
    int64_t RecordedMs = 0;
    Message Reason;
};

// The runner's queries, each served by an index.
// The earliest window start of the recordings still to start.
std::optional<TimePoint> NextWindowStart(SQLite::Database& database);
// The recordings to start whose window has begun at `now`, earliest first.
std::vector<Recording> DueRecordings(SQLite::Database& database, TimePoint now);
// The recordings whose recorder runs, or ran when an earlier runner ended.
std::vector<Recording> RunningRecordings(SQLite::Database& database);

// The runner's writes, each in a transaction of its own.
struct LaunchClaim {
    std::string Token;  // new for each launch
    TimePoint OrderedStop;
    std::string Log;
    std::string File;   // the recording's file, or one beside it
    Message SpaceWarning;  // empty when the disk had the free space kept
};
// Marks the recording running for `launch`, before its recorder starts. It is taken
// from "scheduled", or from "running" under `recording.LaunchToken` (a recorder that
// died is started again); its time recorded, restarts and files are written with it.
// False when it was not in that state any more (removed, or taken by another launch).
bool ClaimLaunch(SQLite::Database& database, const Recording& recording, const LaunchClaim& launch);
// The process started for a launch; nothing when the recording has another launch since.
void RecordProcess(SQLite::Database& database, int64_t id, const std::string& token, const ProcessIdentity& process);
// The stop the recorder of the launch `token` was told last; nothing when the recording has another launch since.
void KeepOrderedStop(SQLite::Database& database, int64_t id, const std::string& token, TimePoint stop);
// The file of a recording as the database names it, with the identity kept when it was
// recorded (none for a recording made before that was kept); nothing for an unknown id or
// a recording not launched yet.
struct RecordedFile {
    std::string Path;
    std::optional<FileIdentity> Identity;
};
std::optional<RecordedFile> RecordingFile(SQLite::Database& database, int64_t id);
// A file's identity as two columns keep it; nothing when they are NULL.
std::optional<FileIdentity> StoredFileIdentity(const SQLite::Column& device, const SQLite::Column& inode);
// The identity of the file the launch `token` writes; nothing when the recording has another launch since.
void KeepFileIdentity(SQLite::Database& database, int64_t id, const std::string& token, const FileIdentity& identity);
// The end of the launch `token` (none for a recording never launched); a recording
// launched again since, or removed, is left as it is; one taken off while it ran goes. The
// history keeps how it ended.
void MarkEnded(SQLite::Database& database, int64_t id, const std::optional<std::string>& token, const Outcome& outcome);

// How the on-recorded command run after the recording ended.
void KeepAfterOutcome(SQLite::Database& database, int64_t id, const std::optional<int>& exitStatus, const Message& outcome);

}  // namespace schedule
