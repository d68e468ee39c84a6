// The TV guide kept in the schedule database.
#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scheduler/readers/InputBytes.h"
#include "scheduler/readers/TimeText.h"
#include "scheduler/readers/XmltvReader.h"

namespace schedule {

struct GuideImportCounts {
    GuideReadCounts read;
    // What the database holds of the guide afterwards: a channel declared twice is one
    // channel, a programme given twice at one start is one programme.
    size_t storedChannels = 0, storedProgrammes = 0, linkedChannels = 0;
};

// Imports an XMLTV guide (a file, "-" or an address; plain or gzip) in one transaction,
// read as a stream. The declarations of one channel id are merged: each display name
// counts. For each channel, the programmes kept before within the time the guide covers
// are replaced by its own; a programme without a stop ends where the next one starts.
// Raises InputError when the source cannot be read, and GuideReadError when it is no
// guide or when not one of its programmes has a readable start; nothing is changed then.
GuideImportCounts ImportGuide(SQLite::Database& database, const std::string& location, const FetchLimits& limits = {},
                              const std::string& shownAs = {});

// Drops the programmes that ended before `endedBefore`; answers how many.
size_t PruneGuide(SQLite::Database& database, TimePoint endedBefore);

struct Airing {
    int64_t ChannelId = 0;
    std::string ChannelName, Title, SubTitle, Description;
    TimePoint Start, Stop;
    std::string GuideChannel;  // the XMLTV id of the guide's channel
    std::optional<int> Season, Episode;
    bool New = false, PreviouslyShown = false;
};

// The airings of a title (compared by FoldCase) on channels linked to the guide, not
// ended at `now`, earliest first; on one channel only when `channelId` is given.
std::vector<Airing> FindAirings(SQLite::Database& database, const std::string& title,
                                std::optional<int64_t> channelId, TimePoint now);
// The first of them, read alone.
std::optional<Airing> FirstAiring(SQLite::Database& database, const std::string& title,
                                  std::optional<int64_t> channelId, TimePoint now);

// The airing of one programme of the guide; nothing when it is not on a channel linked
// to the guide or has no end.
std::optional<Airing> FindAiring(SQLite::Database& database, int64_t programmeId);

}  // namespace schedule
