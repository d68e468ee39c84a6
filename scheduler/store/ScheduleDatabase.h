// The schedule database: opened in write-ahead mode, brought up to date, and
// refused with a clear message when the file is damaged (it is then left as it is).
#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>

#include <stdexcept>
#include <string>

namespace schedule {

struct DatabaseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// How long a command waits for another one's transaction before giving up.
constexpr int kBusyTimeoutMs = 60000;

// A folder beside the database, named after it ("schedule-logs" for "schedule.db"), so
// that two databases never share one.
std::string FolderBesideDatabase(const std::string& databasePath, const std::string& suffix);

// Opens (or makes, with its folder) the database and upgrades its tables.
// Raises DatabaseError when the file is not a usable schedule database.
SQLite::Database OpenScheduleDatabase(const std::string& path);

// Whether an SQLite error means the file itself is damaged or not a database.
bool IsDamage(const SQLite::Exception& error);
// The message shown for such an error.
std::string DamageMessage(const std::string& path, const SQLite::Exception& error);

// Reads every page's structure (SQLite's quick_check): a process that will use the
// database for hours (run, serve) refuses a damaged one at its start, with the message
// the commands give, rather than failing later at the first damaged page it meets.
// Raises DatabaseError.
void RequireUndamaged(SQLite::Database& database, const std::string& path);

}  // namespace schedule
