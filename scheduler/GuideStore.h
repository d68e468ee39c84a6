// The TV guide kept in the schedule database.
#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scheduler/TimeText.h"
#include "scheduler/XmltvReader.h"

namespace schedule {

struct GuideImportCounts {
    GuideReadCounts read;
    size_t linkedChannels = 0;
};

// Imports an XMLTV file in one transaction. For each of its channels, the programmes
// kept before within the time the file covers are replaced by the file's; a programme
// without a stop ends where the next one of its channel starts.
GuideImportCounts ImportGuide(SQLite::Database& database, const std::string& path);

struct Airing {
    int64_t ChannelId = 0;
    std::string ChannelName, Title, SubTitle;
    TimePoint Start, Stop;
    std::string GuideChannel;  // the XMLTV id of the guide's channel
};

// The airings of a title (in any case) on channels linked to the guide, not ended at
// `now`, earliest first; on one channel only when `channelId` is given.
std::vector<Airing> FindAirings(SQLite::Database& database, const std::string& title,
                                std::optional<int64_t> channelId, TimePoint now);

}  // namespace schedule
