// Importing a channel list or a guide, for every face: the command line, the page and
// the runner's daily refresh.
#pragma once

#include <SQLiteCpp/Database.h>

#include <string>
#include <variant>

#include "scheduler/store/ChannelStore.h"
#include "scheduler/planning/GuideFollow.h"
#include "scheduler/store/GuideStore.h"
#include "scheduler/readers/InputBytes.h"

namespace schedule {

struct GuideImport {
    GuideImportCounts Counts;
    GuideFollowCounts Followed;    // recordings planned from the guide that moved or went with it
    size_t RecordingsAdded = 0;    // for titles recorded at every airing
};

// Where an import reads: a file, "-" for standard input or an http(s) address, plain or
// gzip; its messages name it `ShownAs` when given (an upload by the name of the file sent).
struct ImportInput {
    std::string Location, ShownAs;
    const std::string& Name() const { return ShownAs.empty() ? Location : ShownAs; }
};

// Raise Refusal (Unreadable, Invalid), with what was kept before unchanged.
ChannelImportCounts ImportChannelList(SQLite::Database& database, const ImportInput& input, const FetchLimits& limits);
// Then the recordings planned from the guide follow it, the titles recorded at every airing
// get their new airings, and the guide's past beyond the guide-past-days setting goes.
GuideImport ImportGuideFile(SQLite::Database& database, const ImportInput& input, const FetchLimits& limits,
                            TimePoint now);

using ImportOutcome = std::variant<ChannelImportCounts, GuideImport>;
// The import of a source's kind (source_kind::Channels or source_kind::Guide).
ImportOutcome ImportOfKind(SQLite::Database& database, const std::string& kind, const ImportInput& input,
                           const FetchLimits& limits, TimePoint now);

}  // namespace schedule
