// The commands of velmora-schedule, each on an open schedule database.
#pragma once

#include <SQLiteCpp/Database.h>

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "scheduler/UserFolders.h"

namespace schedule {

// A refused request: its message is shown and the program ends with status 1.
struct CommandError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void ImportChannelsCommand(SQLite::Database& database, const std::string& path, std::ostream& out);
void ListChannelsCommand(SQLite::Database& database, std::ostream& out);
void ImportGuideCommand(SQLite::Database& database, const std::string& path, std::ostream& out);

struct AddRequest {
    std::string Channel, Start, Stop, Duration, Title;
    std::string GuideTitle;  // set: the next airing of this title, or every one with Every
    bool Every = false;
    std::string Profile, ProfilesFile, Folder, NamePattern;
    std::string Recorder;  // the recorder the runner will start: the profiles it finds name the files
    int PreMinutes = 0, PostMinutes = 0;
    int MaxParallel = 2;
};
// Adds the recordings; warns on `warnings` about overlaps beyond MaxParallel.
void AddCommand(SQLite::Database& database, const AddRequest& request, const EnvironmentLookup& environment,
                std::ostream& out, std::ostream& warnings);

void ListCommand(SQLite::Database& database, int maxParallel, std::ostream& out);

// Takes a recording off the schedule, stopping its recorder when it runs; with
// `series`, also the rule it was made for and that rule's recordings to come.
void RemoveCommand(SQLite::Database& database, int64_t id, bool series, std::ostream& out);

// No word: every setting with its value and meaning; NAME: its value; NAME VALUE: sets it.
void ConfigCommand(SQLite::Database& database, const std::vector<std::string>& words, std::ostream& out);

}  // namespace schedule
