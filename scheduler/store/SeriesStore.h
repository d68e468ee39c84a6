// Titles recorded at every airing the guide lists.
#pragma once

#include <SQLiteCpp/Database.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "scheduler/store/GuideStore.h"
#include "scheduler/store/RecordingStore.h"
#include "scheduler/readers/TimeText.h"

namespace schedule {

struct SeriesRule {
    std::string Title;
    std::optional<int64_t> ChannelId;  // every channel when empty
    std::string Profile, ProfilesFile;
    std::chrono::seconds Pre{0}, Post{0};
    std::string Folder, NamePattern, Extension;
    // Each episode once: an airing of an episode already recorded or planned (on the schedule
    // or in the history), or that the guide calls a repeat, is skipped and kept with the
    // reason (see SkippedAirings); an episode that ended failed or partial is recorded again.
    bool NewOnly = false;
    // Its recordings kept: the newest KeepCount episodes, each for KeepDays after it ended.
    std::optional<int> KeepCount, KeepDays;
};

// The recording of `airing` as `rule` wants it: its margins and profile, and a
// file named by the rule's pattern in its folder, under a name no recording
// has yet, remembering the airing it was planned from. Read in the caller's transaction.
RecordingPlan PlanForAiring(RecordingWriter& writer, const Airing& airing, const SeriesRule& rule);

// Adds the rule in the caller's transaction and returns its id.
int64_t InsertSeries(SQLite::Database& database, const SeriesRule& rule);

// Keeps with the recording which episode of its title it records, so that rules for new
// episodes only know it; in the caller's transaction.
void NoteEpisode(SQLite::Database& database, int64_t recordingId, const Airing& airing);

struct SkippedAiring {
    std::string ChannelName, Title, EpisodeLabel;
    Message Reason;
    TimePoint Start, Stop;
};

// The airings not ended at `now` that rules for new episodes only passed over, earliest first.
std::vector<SkippedAiring> SkippedAirings(SQLite::Database& database, TimePoint now);

// Adds, in the caller's transaction, a recording for each airing of each rule not
// ended at `now` that the rule has no recording for yet. Returns the new recordings' ids.
std::vector<int64_t> ExpandSeries(SQLite::Database& database, TimePoint now);

struct ListedRule {
    int64_t Id = 0;
    SeriesRule Rule;
    std::string ChannelName;  // empty for a rule of every channel
};
// Every rule, by title in any case.
std::vector<ListedRule> RulesByTitle(SQLite::Database& database);

// The rule of that id, if any.
std::optional<SeriesRule> FindSeries(SQLite::Database& database, int64_t seriesId);

struct RuleProfile {
    std::string Name, Extension;  // the extension of the profile's container
};
// What a change of a rule sets; what it leaves empty stays.
struct SeriesChange {
    std::optional<std::chrono::seconds> Pre, Post;
    std::optional<RuleProfile> Profile;
    std::optional<bool> NewOnly;
    std::optional<int> KeepCount, KeepDays;  // 0: no limit
};
// In one transaction: changes the rule and, as it would have planned them, its recordings
// still to come. A recording to come keeps a padding or a profile changed on it alone;
// a change of "new episodes only" plans the rule's recordings to come again. Those running
// or finished stay as they are. False when there is no such rule.
bool ChangeSeries(SQLite::Database& database, int64_t seriesId, const SeriesChange& change, TimePoint now);

// In one transaction: removes the rule, its recordings still to come and, when given, the
// recording it was asked through (of that rule, in any state). False when there is no such rule.
bool RemoveSeries(SQLite::Database& database, int64_t seriesId, std::optional<int64_t> askedThrough = std::nullopt);

}  // namespace schedule
