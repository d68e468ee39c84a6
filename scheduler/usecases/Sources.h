// The channel lists and guides imported again each day, for every face: the command line
// keeps files and addresses, the page addresses it fetched.
#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <string>
#include <vector>

#include "scheduler/readers/TimeText.h"
#include "scheduler/store/SourceStore.h"

namespace schedule {

struct SourceKept {
    int64_t Id = 0;
    std::string Location;   // an address, or the file's absolute path
    std::string RefreshAt;  // HH:MM, the guide-refresh-at setting
};
// A file or an http(s) address of `kind` (source_kind). Raises Refusal: Invalid for
// standard input or another scheme, NotFound for a file that is not there.
SourceKept AddDailySource(SQLite::Database& database, const std::string& kind, const std::string& location);
// An address just imported at `importedAt`, kept to be imported again each day. Raises
// Refusal (Invalid) for anything but an http(s) address.
int64_t KeepImportedAddress(SQLite::Database& database, const std::string& kind, const std::string& address,
                            TimePoint importedAt);

// Of one kind, or of every kind when `kind` is empty.
std::vector<Source> ListDailySources(SQLite::Database& database, const std::string& kind);

// Of that kind (any kind when empty); what it imported stays. Raises Refusal (NotFound).
void RemoveDailySource(SQLite::Database& database, const std::string& kind, int64_t id);

}  // namespace schedule
