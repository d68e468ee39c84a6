// Forgetting a history entry, for every face: its episode counts as recorded no more, and
// the rules for new episodes only plan its next airing at once.
#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <vector>

#include "scheduler/readers/TimeText.h"
#include "scheduler/store/HistoryStore.h"

namespace schedule {

struct Forgotten {
    HistoryEntry Entry;
    std::vector<int64_t> Planned;  // recordings the rules added since
};

// Raises Refusal (NotFound).
Forgotten ForgetEpisode(SQLite::Database& database, int64_t entryId, TimePoint now);

}  // namespace schedule
