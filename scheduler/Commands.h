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

// What add is asked; what it leaves empty comes from the stored settings.
struct AddRequest {
    std::string Channel, Start, Stop, Duration, Title;
    std::string GuideTitle;  // set: the next airing of this title, or every one with Every
    bool Every = false;
    std::optional<std::string> Profile, Folder, NamePattern;
    std::string ProfilesFile;
    std::string Recorder;  // the recorder the runner will start: the profiles it finds name the files
    std::optional<int> PreMinutes, PostMinutes;
    int64_t Priority = 0;
};
// Adds the recordings and says which of them give way to others (state conflict);
// warns on `warnings` about what the recorder will do differently than asked.
void AddCommand(SQLite::Database& database, const AddRequest& request, const EnvironmentLookup& environment,
                std::ostream& out, std::ostream& warnings);

void ListCommand(SQLite::Database& database, std::ostream& out);

// Changes the priority of a recording.
void PriorityCommand(SQLite::Database& database, int64_t id, int64_t priority, std::ostream& out);

// Takes a recording off the schedule, stopping its recorder when it runs; with
// `series`, also the rule it was made for and that rule's recordings to come.
void RemoveCommand(SQLite::Database& database, int64_t id, bool series, std::ostream& out);

// No word: every setting with its value and meaning; NAME: its value; NAME VALUE: sets it.
void ConfigCommand(SQLite::Database& database, const std::vector<std::string>& words, std::ostream& out);

}  // namespace schedule
