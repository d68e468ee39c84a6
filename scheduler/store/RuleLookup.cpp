/*
 * Finds the series rule with the lowest id whose case-folded title equals the given one, on the
 * given channel or, when none is given, on no channel.
 */
#include "scheduler/store/RuleLookup.h"

#include <SQLiteCpp/Statement.h>

namespace schedule {

std::optional<ExistingRule> RuleForTitle(SQLite::Database& database, const std::string& title,
                                         const std::optional<int64_t>& channelId) {
    SQLite::Statement query(database, "SELECT id, title, new_only FROM series "
                                      "WHERE channel_id IS :channel AND fold_case(title) = fold_case(:title) "
                                      "ORDER BY id LIMIT 1");
    // Binding nothing leaves :channel NULL, so that the query's IS finds a rule for every channel,
    // which = never would.
    if (channelId)
        query.bind(":channel", *channelId);
    else
        query.bind(":channel");
    query.bind(":title", title);
    if (!query.executeStep()) return std::nullopt;
    return ExistingRule{query.getColumn("id").getInt64(), query.getColumn("title").getString(),
                        query.getColumn("new_only").getInt() != 0};
}

}  // namespace schedule
