/*
 * Keeps the page's password hash in the single web_password row with id 1. Storing replaces that
 * row, and reading answers empty when the row is absent.
 */
#include "scheduler/store/PagePassword.h"

#include <SQLiteCpp/Statement.h>

namespace schedule {

std::string StoredPasswordHash(SQLite::Database& database) {
    SQLite::Statement query(database, "SELECT hash FROM web_password WHERE id = 1");
    return query.executeStep() ? query.getColumn("hash").getString() : std::string();
}

void StorePasswordHash(SQLite::Database& database, const std::string& hash) {
    SQLite::Statement store(database, "INSERT OR REPLACE INTO web_password(id, hash) VALUES(1, :hash)");
    store.bind(":hash", hash);
    store.exec();
}

}  // namespace schedule
