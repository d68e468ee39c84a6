// The tables of the schedule database and the steps that bring an older one up to date.
#pragma once

#include <SQLiteCpp/Database.h>

namespace schedule {

// The version a database has once every step is applied (PRAGMA user_version).
int LatestSchemaVersion();

// Raises std::runtime_error when the database was made by a newer program.
void RefuseNewerSchema(SQLite::Database& database);

// Applies the steps after the database's version up to `target`, in the caller's
// transaction. Raises std::runtime_error for a database of a newer version.
void UpgradeSchema(SQLite::Database& database, int target);

}  // namespace schedule
