// The daily import of the stored guide and channel-list sources, at the time of day of
// the guide-refresh-at setting, as the runner does it.
#pragma once

#include <SQLiteCpp/Database.h>

#include <optional>
#include <ostream>
#include <stop_token>
#include <string>
#include <vector>

#include "scheduler/messages/Catalogue.h"
#include "scheduler/readers/InputBytes.h"
#include "scheduler/readers/TimeText.h"

namespace schedule {

// A source that failed is tried again this long after, until the next refresh time.
constexpr std::chrono::hours kRetryAfterFailure{1};

// The fetch-timeout and fetch-max-size settings.
FetchLimits StoredFetchLimits(SQLite::Database& database);

// The last refresh time (local time of day `minutesAfterMidnight`) at or before `now`.
TimePoint LastRefreshTime(TimePoint now, int minutesAfterMidnight);

// When a source is next due: `now` for one never imported or that missed the last refresh
// time, the retry time of one that failed, else the next refresh time. Nothing without sources.
std::optional<TimePoint> NextSourceRefresh(SQLite::Database& database, TimePoint now);

// A source whose refresh failed, and why.
struct SourceFailure {
    int64_t Id = 0;
    std::string Kind, Location, Error;
};

// Imports every source due at `now`, channel lists before guides, each in its own
// transaction. A failure is reported on `log` and kept with the source (its time and
// message, as `list` shows them); the old channels and guide stay. Never raises for a
// source's failure. A stop asked through `stop` ends a download under way and the sources
// not begun are left for the next time. Reports and failures are in the language of `texts`.
// Returns the sources that failed.
std::vector<SourceFailure> RefreshDueSources(SQLite::Database& database, TimePoint now, const Catalogue& texts,
                                             std::ostream& log, std::stop_token stop = {});

}  // namespace schedule
