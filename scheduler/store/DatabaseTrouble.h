// The last database error the runner met and has not yet got past (busy past its
// time-out, a full disk, a damaged page). It is kept in a file beside the database, not
// in it, since the database is what fails; list shows it at its head and the page at its
// top, so that recordings that seem stuck have their cause in sight.
#pragma once

#include <optional>
#include <string>

#include "scheduler/readers/TimeText.h"

namespace schedule {

struct DatabaseTrouble {
    TimePoint At;
    std::string Error;
};

// Kept by the runner when a database action fails (it is tried again), cleared when
// one succeeds again. Raises std::runtime_error when the file cannot be written.
void KeepDatabaseTrouble(const std::string& databasePath, const DatabaseTrouble& trouble);
void ClearDatabaseTrouble(const std::string& databasePath);
std::optional<DatabaseTrouble> ReadDatabaseTrouble(const std::string& databasePath);

// "! the runner could not use the database at 2026-12-13 20:31 (database is locked); it tries again"
std::string DatabaseTroubleText(const DatabaseTrouble& trouble);

}  // namespace schedule
