// The rules of titles recorded at every airing, for every face: listed, changed, removed.
// A rule is made by recording with every airing (Record.h).
#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scheduler/store/GuideStore.h"
#include "scheduler/store/SeriesStore.h"
#include "scheduler/store/UserFolders.h"

namespace schedule {

struct RuleOverview {
    ListedRule Listed;
    std::vector<Airing> Next;  // its next airings, the earliest first
};
// Every rule by title, each with up to `nextCount` of its airings to come.
std::vector<RuleOverview> ListRules(SQLite::Database& database, TimePoint now, size_t nextCount);

// A rule's new padding, profile or "new episodes only", for it and its recordings to come;
// what is left empty stays.
struct RuleEdit {
    std::optional<int64_t> PreMinutes, PostMinutes;
    std::optional<std::string> Profile;
    std::optional<bool> NewOnly;
    std::optional<int64_t> KeepCount, KeepDays;  // 0: no limit
};
struct RuleEdited {
    // False when the profile named is in no profiles file the recorder finds: it will then
    // use its default chain.
    bool ProfileKnown = true;
};
// `recorder` is the program the runner starts: the profiles it finds name the files.
// Raises Refusal (NotFound), or ValueError for a padding that cannot be.
RuleEdited EditRule(SQLite::Database& database, int64_t id, const RuleEdit& edit, const std::string& recorder,
                    const EnvironmentLookup& environment, TimePoint now);

// Removes the rule and its recordings still to come. Raises Refusal (NotFound).
void DeleteRule(SQLite::Database& database, int64_t id);

}  // namespace schedule
