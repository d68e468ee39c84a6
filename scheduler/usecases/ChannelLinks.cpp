/*
 * Links a listed channel to a guide channel by hand, or removes its hand links. Each function
 * first resolves the channel by name through RequireChannel, then passes its id to LinkByHand or
 * UnlinkByHand in the store.
 */
#include "scheduler/usecases/ChannelLinks.h"

#include "scheduler/usecases/ChannelNamed.h"
#include "scheduler/usecases/Refusal.h"

namespace schedule {

ChannelLink LinkChannel(SQLite::Database& database, const std::string& channel, const std::string& guideChannel) {
    const StoredChannel listed = RequireChannel(database, channel);
    const std::optional<StoredGuideChannel> guide = FindGuideChannel(database, guideChannel);
    if (!guide)
        throw Refusal(RefusalKind::NotFound, {"refusal.no-guide-channel", {{"guide-channel", guideChannel}}});
    LinkByHand(database, listed.Id, guide->Id);
    // The channel is read again by name after LinkByHand, so the answer carries it as stored once
    // linked rather than the copy read before.
    return {*FindChannel(database, listed.Entry.Name), *guide};
}

std::pair<StoredChannel, size_t> UnlinkChannel(SQLite::Database& database, const std::string& channel) {
    const StoredChannel listed = RequireChannel(database, channel);
    return {listed, UnlinkByHand(database, listed.Id)};
}

}  // namespace schedule
