// The XDG places of the user's data and videos.
#pragma once

#include <functional>
#include <string>

namespace schedule {

// Reads one environment variable; null when it is not set (std::getenv fits).
using EnvironmentLookup = std::function<const char*(const char*)>;

// $XDG_DATA_HOME/velmora/schedule.db, else ~/.local/share/velmora/schedule.db.
std::string DefaultDatabasePath(const EnvironmentLookup& environment);
// $XDG_VIDEOS_DIR, else ~/Videos.
std::string DefaultVideosFolder(const EnvironmentLookup& environment);

}  // namespace schedule
