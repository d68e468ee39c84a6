// The commands of velmora-schedule, each on an open schedule database.
#pragma once

#include <SQLiteCpp/Database.h>

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "scheduler/InputBytes.h"
#include "scheduler/UserFolders.h"

namespace schedule {

// A refused request: its message is shown and the program ends with status 1.
struct CommandError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// LOCATION is a file, "-" for standard input or an http(s) address; plain or gzip.
void ImportChannelsCommand(SQLite::Database& database, const std::string& location, std::ostream& out,
                           const FetchLimits& limits);
void ListChannelsCommand(SQLite::Database& database, std::ostream& out);
void ImportGuideCommand(SQLite::Database& database, const std::string& location, std::ostream& out,
                        const FetchLimits& limits);

struct AddRequest {
    std::string Channel, Start, Stop, Duration, Title;
    std::string GuideTitle;  // set: the next airing of this title, or every one with Every
    bool Every = false;
    bool NewOnly = false;  // with Every: each episode once, never a repeat
    std::string Profile, ProfilesFile, Folder, NamePattern;
    int PreMinutes = 0, PostMinutes = 0;
    int MaxParallel = 2;
};
// Adds the recordings; warns on `warnings` about overlaps beyond MaxParallel.
void AddCommand(SQLite::Database& database, const AddRequest& request, const EnvironmentLookup& environment,
                std::ostream& out, std::ostream& warnings);

void ListCommand(SQLite::Database& database, int maxParallel, std::ostream& out);
// The airings that titles recorded for new episodes only pass over, and why.
void ListSkippedAiringsCommand(SQLite::Database& database, std::ostream& out);

// The addresses and files of channel lists ("channels") and guides ("guide") imported
// again each day at the guide-refresh-at setting's time.
void AddSourceCommand(SQLite::Database& database, const std::string& kind, const std::string& location, std::ostream& out);
void ListSourcesCommand(SQLite::Database& database, const std::string& kind, std::ostream& out);
void RemoveSourceCommand(SQLite::Database& database, const std::string& kind, int64_t id, std::ostream& out);
// One line for each source whose last refresh failed, for the head of `list`.
void ReportFailedSources(SQLite::Database& database, std::ostream& out);

// Takes a recording off the schedule, stopping its recorder when it runs; with
// `series`, also the rule it was made for and that rule's recordings to come.
void RemoveCommand(SQLite::Database& database, int64_t id, bool series, std::ostream& out);

// No word: every setting with its value and meaning; NAME: its value; NAME VALUE: sets it.
void ConfigCommand(SQLite::Database& database, const std::vector<std::string>& words, std::ostream& out);

}  // namespace schedule
