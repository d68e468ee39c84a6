// The channels' logos serve fetches once and keeps under names of its own: each logo
// address the list or the guide gives is tried once, and kept with its image type.
#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "scheduler/readers/TimeText.h"

namespace schedule {

// The http(s) logo addresses of the channels and guide channels not tried yet.
std::vector<std::string> LogosNotTried(SQLite::Database& database);

// Notes that the address is tried now; answers the id its file is named by.
int64_t NoteLogoTried(SQLite::Database& database, const std::string& address, TimePoint at);

// Notes what came of it: the image type of the file kept, or why none is.
void NoteLogoKept(SQLite::Database& database, int64_t id, const std::string& type);
void NoteLogoRefused(SQLite::Database& database, int64_t id, const std::string& error);

// The logos kept, by their address.
std::map<std::string, int64_t> KeptLogos(SQLite::Database& database);

// The image type of a logo kept; nothing for an id of none.
std::optional<std::string> KeptLogoType(SQLite::Database& database, int64_t id);

}  // namespace schedule
