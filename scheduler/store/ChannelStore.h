// The channels of the schedule, and their links to the guide's channels.
#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scheduler/readers/M3uReader.h"

namespace schedule {

struct StoredChannel {
    int64_t Id = 0;
    ChannelEntry Entry;
    std::string GuideId;  // the XMLTV channel linked to it, empty when none
};

struct ChannelImportCounts {
    size_t added = 0, updated = 0;
    size_t linked = 0, channels = 0;  // after the import: channels linked to the guide, of all channels
};

// Adds the entries, or updates the channel of the same name, in one transaction,
// then links the guide's channels again.
ChannelImportCounts ImportChannels(SQLite::Database& database, const std::vector<ChannelEntry>& entries);

std::vector<StoredChannel> ListChannels(SQLite::Database& database);

// The channel a person means: its exact name, else its name compared by FoldCase, else its tvg-id.
std::optional<StoredChannel> FindChannel(SQLite::Database& database, const std::string& text);

// Links each guide channel to a channel: by tvg-id, else by one of its display names
// equal to the channel's name or tvg-name, compared by FoldCase. Linear in channels and guide
// channels. Runs in the caller's transaction.
void LinkGuideChannels(SQLite::Database& database);

}  // namespace schedule
