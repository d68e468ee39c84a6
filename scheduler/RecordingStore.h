// The recordings of the schedule and what became of them.
#pragma once

#include <SQLiteCpp/Database.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scheduler/ProcessIdentity.h"
#include "scheduler/TimeText.h"

namespace schedule {

// What a person asks for.
struct RecordingPlan {
    int64_t ChannelId = 0;
    std::string Title;
    TimePoint Start, Stop;  // the broadcast's own times
    std::chrono::seconds Pre{0}, Post{0};
    std::string Profile, ProfilesFile, File;
    std::optional<int64_t> SeriesId;
};

// States kept in the database.
namespace state {
inline const std::string Scheduled = "scheduled", Running = "running", Done = "done", Partial = "partial",
                         Failed = "failed", Missed = "missed", Conflict = "conflict", Cancelled = "cancelled";
}

struct Recording : RecordingPlan {
    int64_t Id = 0;
    std::string ChannelName, Address, State;
    std::optional<ProcessIdentity> Process;
    int Launches = 0;
    std::optional<int> ExitStatus, Restarts;
    std::optional<int64_t> Size;
    std::string Log, Note;
    std::optional<std::string> LaunchToken;  // the running or last launch's
    int64_t RecordedMs = 0;                  // over every launch
    std::vector<std::string> Files;          // files written beside the first, " (2)"...
    std::optional<TimePoint> OrderedStop;    // the stop the running recorder was given
    std::string Reason;                      // why the last launch failed, in the scheduler's words

    // When the recorder is to run: the broadcast with its padding.
    TimePoint WindowStart() const { return Start - Pre; }
    TimePoint WindowStop() const { return Stop + Post; }
};

// A file name not taken by another recording nor by a file on disk: "NAME (2).ext"... when needed.
std::string UnusedFileName(SQLite::Database& database, const std::string& path);

// Adds a recording in the caller's transaction; nothing when the series already has that airing.
std::optional<int64_t> InsertRecording(SQLite::Database& database, const RecordingPlan& plan);

// Every recording not cancelled, earliest first.
std::vector<Recording> ListRecordings(SQLite::Database& database);
std::optional<Recording> FindRecording(SQLite::Database& database, int64_t id);

// Takes a recording off the schedule. One made for a series stays as cancelled, so
// that the next guide does not add that airing again. Returns what was removed.
std::optional<Recording> RemoveRecording(SQLite::Database& database, int64_t id);

// The runner's queries, each served by an index.
// The earliest window start of the recordings still to start.
std::optional<TimePoint> NextWindowStart(SQLite::Database& database);
// The recordings to start whose window has begun at `now`, earliest first.
std::vector<Recording> DueRecordings(SQLite::Database& database, TimePoint now);
// The recordings whose recorder runs, or ran when an earlier runner ended.
std::vector<Recording> RunningRecordings(SQLite::Database& database);

// Writes, each in a transaction of its own.
struct LaunchClaim {
    std::string Token;  // new for each launch
    TimePoint OrderedStop;
    std::string Log;
    std::string File;   // the recording's file, or one beside it
};
// Marks the recording running for `launch`, before its recorder starts. It is taken
// from "scheduled", or from "running" under `recording.LaunchToken` (a recorder that
// died is started again); its time recorded, restarts and files are written with it.
// False when it was not in that state any more (removed, or taken by another launch).
bool ClaimLaunch(SQLite::Database& database, const Recording& recording, const LaunchClaim& launch);
// The process started for a launch; nothing when the recording has another launch since.
void RecordProcess(SQLite::Database& database, int64_t id, const std::string& token, const ProcessIdentity& process);
struct Outcome {
    std::string State;
    std::optional<int> ExitStatus, Restarts;
    std::optional<int64_t> Size;
    std::string Note;
    int64_t RecordedMs = 0;
    std::string Reason;
};
// The end of the launch `token` (none for a recording never launched); a recording
// launched again since, or removed, is left as it is.
void MarkEnded(SQLite::Database& database, int64_t id, const std::optional<std::string>& token, const Outcome& outcome);

}  // namespace schedule
