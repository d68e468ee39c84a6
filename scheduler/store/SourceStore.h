// The guides and channel lists imported again each day: files or http(s) addresses.
#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scheduler/readers/TimeText.h"

namespace schedule {

namespace source_kind {
inline constexpr const char* Channels = "channels";
inline constexpr const char* Guide = "guide";
}  // namespace source_kind

struct Source {
    int64_t Id = 0;
    std::string Kind, Location;
    std::optional<TimePoint> LastAttempt, LastSuccess;
    std::string LastError;  // empty when the last attempt succeeded
};

// Adds the source (a second time changes nothing) and returns its id.
int64_t AddSource(SQLite::Database& database, const std::string& kind, const std::string& location);
// False when there is no such source of that kind (of any kind when `kind` is empty).
bool RemoveSource(SQLite::Database& database, const std::string& kind, int64_t id);
// Of one kind, or of every kind when `kind` is empty; channel lists first, then by id.
std::vector<Source> ListSources(SQLite::Database& database, const std::string& kind = {});
// The attempt's time, and its error (empty: it succeeded).
void NoteAttempt(SQLite::Database& database, int64_t id, TimePoint when, const std::string& error);

}  // namespace schedule
