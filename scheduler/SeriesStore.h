// Titles recorded at every airing the guide lists.
#pragma once

#include <SQLiteCpp/Database.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scheduler/GuideStore.h"
#include "scheduler/RecordingStore.h"
#include "scheduler/TimeText.h"

namespace schedule {

struct SeriesRule {
    std::string Title;
    std::optional<int64_t> ChannelId;  // every channel when empty
    std::string Profile, ProfilesFile;
    std::chrono::seconds Pre{0}, Post{0};
    std::string Folder, NamePattern, Extension;
};

// The recording of `airing` as `rule` wants it: its margins and profile, and a
// file named by the rule's pattern in its folder, under a name no recording
// has yet, remembering the airing it was planned from. Read in the caller's transaction.
RecordingPlan PlanForAiring(RecordingWriter& writer, const Airing& airing, const SeriesRule& rule);

// Adds the rule in the caller's transaction and returns its id.
int64_t InsertSeries(SQLite::Database& database, const SeriesRule& rule);

// Adds, in the caller's transaction, a recording for each airing of each rule not
// ended at `now` that the rule has no recording for yet. Returns the new recordings' ids.
std::vector<int64_t> ExpandSeries(SQLite::Database& database, TimePoint now);

// In one transaction: removes the recording, the rule it was made for and that rule's
// recordings still scheduled. Returns the recording removed.
std::optional<Recording> RemoveSeriesOf(SQLite::Database& database, int64_t recordingId);

}  // namespace schedule
