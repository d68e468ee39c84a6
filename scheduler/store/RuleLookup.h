// The rule that already records a title on a channel, so that a second one for the same
// title and channel is never made without a word.
#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>

namespace schedule {

struct ExistingRule {
    int64_t Id = 0;
    std::string Title;
    bool NewOnly = false;
};

// The first rule for `title` (compared by its case folding) on `channelId` (none: the rule
// for every channel), if any.
std::optional<ExistingRule> RuleForTitle(SQLite::Database& database, const std::string& title,
                                         const std::optional<int64_t>& channelId);

}  // namespace schedule
