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
inline const std::string Scheduled = "scheduled", Running = "running", Done = "done", Failed = "failed",
                         Missed = "missed", Cancelled = "cancelled";
}

struct Recording : RecordingPlan {
    int64_t Id = 0;
    std::string ChannelName, Address, State;
    std::optional<ProcessIdentity> Process;
    int Launches = 0;
    std::optional<int> ExitStatus, Restarts;
    std::optional<int64_t> Size;
    std::string Log, Note;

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

// Outcomes, each in a transaction of its own.
void MarkLaunched(SQLite::Database& database, int64_t id, const ProcessIdentity& process, const std::string& log);
void MarkScheduledAgain(SQLite::Database& database, int64_t id, const std::string& note);
struct Outcome {
    std::string State;
    std::optional<int> ExitStatus, Restarts;
    std::optional<int64_t> Size;
    std::string Note;
};
void MarkEnded(SQLite::Database& database, int64_t id, const Outcome& outcome);

}  // namespace schedule
