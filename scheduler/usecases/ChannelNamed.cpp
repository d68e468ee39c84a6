/*
 * Turns a person's channel name into its stored channel, raising a NotFound Refusal that names the
 * channel when FindChannel finds none.
 */
#include "scheduler/usecases/ChannelNamed.h"

#include "scheduler/usecases/Refusal.h"

namespace schedule {

StoredChannel RequireChannel(SQLite::Database& database, const std::string& name) {
    std::optional<StoredChannel> channel = FindChannel(database, name);
    if (!channel)
        throw Refusal(RefusalKind::NotFound, {"refusal.no-channel", {{"channel", name}}});
    return *channel;
}

}  // namespace schedule
