// A person's link of a channel to a guide channel, or its unlinking, for every face; the
// imports that follow leave it as it is.
#pragma once

#include <SQLiteCpp/Database.h>

#include <string>

#include "scheduler/store/ChannelStore.h"

namespace schedule {

struct ChannelLink {
    StoredChannel Channel;
    StoredGuideChannel GuideChannel;
};

// The channel as `add --channel` finds it, the guide channel by its XMLTV id or one of its
// display names. Raises Refusal (NotFound) when either is unknown.
ChannelLink LinkChannel(SQLite::Database& database, const std::string& channel, const std::string& guideChannel);

// Answers the channel and how many guide channels were linked to it. Raises Refusal
// (NotFound) for an unknown channel.
std::pair<StoredChannel, size_t> UnlinkChannel(SQLite::Database& database, const std::string& channel);

}  // namespace schedule
