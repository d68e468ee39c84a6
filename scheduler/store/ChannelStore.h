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
    // The list's number and logo address, else those of its guide channel.
    std::string Number, Logo;
};

struct StoredGuideChannel {
    int64_t Id = 0;
    std::string XmltvId, DisplayName;  // its display names, one a line
};

struct ChannelImportCounts {
    size_t added = 0, updated = 0;
    size_t linked = 0, channels = 0;  // after the import: channels linked to the guide, of all channels
};

// Adds the entries, or updates the channel of the same name, in one transaction,
// then links the guide's channels again.
ChannelImportCounts ImportChannels(SQLite::Database& database, const std::vector<ChannelEntry>& entries);

// Every channel, by its number (numbers compared as numbers), those without one after, by name.
std::vector<StoredChannel> ListChannels(SQLite::Database& database);

// Whether `a` comes before `b` in the order of ListChannels.
bool ChannelBefore(const StoredChannel& a, const StoredChannel& b);

// The channel a person means: its exact name, else its name compared by FoldCase, else its tvg-id.
std::optional<StoredChannel> FindChannel(SQLite::Database& database, const std::string& text);

// Links each guide channel to a channel: by tvg-id, else by one of its display names
// equal to the channel's name or tvg-name, compared by FoldCase. Linear in channels and guide
// channels. A guide channel a person linked or unlinked stays as they left it. Runs in the
// caller's transaction.
void LinkGuideChannels(SQLite::Database& database);

struct GuideChannelLink {
    std::string XmltvId, DisplayName;  // its first display name
    bool Linked = false;
};
// Every guide channel, by XMLTV id, and whether a channel takes its programmes.
std::vector<GuideChannelLink> ListGuideChannels(SQLite::Database& database);

// The guide channel a person means: its XMLTV id, else one of its display names compared by FoldCase.
std::optional<StoredGuideChannel> FindGuideChannel(SQLite::Database& database, const std::string& text);

// A person's link of the guide channel to the channel, which imports keep: the channel's
// other guide channels are unlinked the same way, so that its programmes come from this one.
void LinkByHand(SQLite::Database& database, int64_t channelId, int64_t guideChannelId);

// A person's unlinking of every guide channel of the channel, which imports keep; answers how many.
size_t UnlinkByHand(SQLite::Database& database, int64_t channelId);

}  // namespace schedule
