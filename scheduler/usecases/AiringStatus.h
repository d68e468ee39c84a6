// What a person needs to know before recording an airing of the guide: whether it is
// planned or recorded already, what else of its title is, whether it gives way and to which
// recordings, and its title's other airings.
#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "scheduler/store/GuideViews.h"
#include "scheduler/store/RecordingStore.h"

namespace schedule {

struct AiringStatus {
    GuideProgramme Programme;
    std::optional<Recording> Planned;   // the recording of this very airing, not cancelled
    bool GivesWay = false;              // Planned gives way to others
    std::vector<Recording> GivesWayTo;  // the recordings at the same time that keep their tuners
    std::vector<Recording> SameTitle;   // the title's other recordings, planned or made
    std::vector<GuideProgramme> OtherAirings;  // the title's other airings to come
};

// Raises Refusal (NotFound) for a programme on no channel of the list.
AiringStatus StatusOfAiring(SQLite::Database& database, int64_t programmeId, TimePoint now);

}  // namespace schedule
