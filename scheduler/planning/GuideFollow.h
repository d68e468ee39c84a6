// Recordings planned from the guide follow a newer guide: a programme that moved takes
// its recording with it, one that went takes its recording off the schedule, saying why.
#pragma once

#include <SQLiteCpp/Database.h>

#include <cstddef>

#include "scheduler/readers/TimeText.h"

namespace schedule {

struct GuideFollowCounts {
    size_t moved = 0, cancelled = 0;
};

// For each recording still to come planned from an airing, in a transaction: the airing
// still there gets its new stop (a running one too, never into the past); one whose title now airs at
// another time on the same guide channel (the nearest such airing not planned yet)
// moves there; one whose time the guide now fills with another programme is cancelled,
// with the reason kept for list. An airing the guide no longer covers stays as it was.
GuideFollowCounts FollowGuide(SQLite::Database& database, TimePoint now);

}  // namespace schedule
