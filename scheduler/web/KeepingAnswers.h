// The page's answers about what stays of recordings: delete, the history, forget and keep.
#pragma once

#include <SQLiteCpp/Database.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

#include "scheduler/messages/Catalogue.h"
#include "scheduler/readers/TimeText.h"

namespace schedule::web {

// Deletes a finished recording with its files: {"deleted": [files], "left": [why]}.
nlohmann::json DeleteRecordingAnswer(SQLite::Database& database, int64_t id, const Catalogue& texts, TimePoint now);

// Every history entry, the latest ended first.
nlohmann::json HistoryList(SQLite::Database& database, const Catalogue& texts);

// Forgets an entry: {"planned": count of recordings the rules added}.
nlohmann::json ForgetAnswer(SQLite::Database& database, int64_t entryId, TimePoint now);

// A recording kept forever, `days` after its broadcast, or as its rule says.
nlohmann::json KeepAnswer(SQLite::Database& database, int64_t id, bool forever, std::optional<int64_t> days);

}  // namespace schedule::web
