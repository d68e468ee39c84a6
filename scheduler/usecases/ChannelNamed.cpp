#include "scheduler/usecases/ChannelNamed.h"

#include "scheduler/usecases/Refusal.h"

namespace schedule {

StoredChannel RequireChannel(SQLite::Database& database, const std::string& name) {
    std::optional<StoredChannel> channel = FindChannel(database, name);
    if (!channel)
        throw Refusal(RefusalKind::NotFound, "no channel \"" + name + "\" (see: velmora-schedule channels list)");
    return *channel;
}

}  // namespace schedule
