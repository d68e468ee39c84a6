// Recording what a person asks for, for every face: a broadcast by channel and times, the
// next airing of a guide title, or every airing of a title, now and in guides to come.
#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "scheduler/store/SeriesStore.h"
#include "scheduler/readers/TimeText.h"
#include "scheduler/store/UserFolders.h"

namespace schedule {

// What is asked; what it leaves empty comes from the stored settings.
struct AddRequest {
    std::string Channel, Start, Stop, Duration, Title;
    // Set: the next airing of this title, or every one with Every; a title written without its
    // case or accents is the one guide title it names.
    std::string GuideTitle;
    bool Every = false;
    std::optional<std::string> Profile, Folder, NamePattern;
    std::string ProfilesFile;
    std::string Recorder;  // the recorder the runner will start: the profiles it finds name the files
    std::optional<int64_t> PreMinutes, PostMinutes;
    int64_t Priority = 0;
    bool NewOnly = false;  // with Every: each episode once, never a repeat
    std::optional<int> KeepCount;  // with Every: the newest episodes kept, older ones deleted
    std::optional<int> KeepDays;   // days its recordings are kept after their broadcast
    // With Every: a rule already there for the title and channel takes this request's
    // choices; without it, such a request is refused (RuleExists).
    bool Replace = false;
};

// How the recordings of a request are made: its choices, else the stored settings'.
struct RuleChoice {
    SeriesRule Rule;
    // False when the profile named is in no profiles file the recorder finds: it will then
    // use its default chain. ProfilesFile is the file looked in, when one was found.
    bool ProfileKnown = true;
    std::optional<std::string> ProfilesFile;
};
RuleChoice ChooseRule(SQLite::Database& database, const AddRequest& request, const EnvironmentLookup& environment);

struct PlannedAlready {
    int64_t Id = 0;  // the recording planned for the airing asked
    std::string Title;
    TimePoint Start;
};

struct RecordOutcome {
    RuleChoice Choice;
    std::vector<int64_t> Added;
    std::optional<PlannedAlready> Planned;  // the one airing asked was planned already: nothing added
    std::vector<Message> Notes;             // how a time was read, a long window
    std::set<int64_t> GivingWay;            // those added that give way to others
    std::optional<int64_t> Replaced;        // the rule that took the request's choices
};

// By channel and times, the next airing of a guide title, or with Every each airing of the
// title (refused with RuleExists when a rule has that title and channel, unless Replace).
// Raises Refusal, or ValueError for a time or value that cannot be.
RecordOutcome Record(SQLite::Database& database, const AddRequest& request, const EnvironmentLookup& environment,
                     TimePoint now);
// One airing of the guide by its programme's id, or with `every` each airing of its title on
// its channel (request.NewOnly: each episode once); the request gives the other choices.
RecordOutcome RecordProgramme(SQLite::Database& database, int64_t programmeId, bool every, const AddRequest& request,
                              const EnvironmentLookup& environment, TimePoint now);

}  // namespace schedule
