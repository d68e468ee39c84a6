// The hash of the page's password, as `passwd` sets it and the page checks it.
#pragma once

#include <SQLiteCpp/Database.h>

#include <string>

namespace schedule {

// Empty when none is set.
std::string StoredPasswordHash(SQLite::Database& database);
void StorePasswordHash(SQLite::Database& database, const std::string& hash);

}  // namespace schedule
