#include "scheduler/store/ScheduleDatabase.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <filesystem>

#include "scheduler/platform/PrivateFiles.h"
#include "scheduler/store/Schema.h"
#include "scheduler/store/SqlTextFunctions.h"

namespace schedule {

bool IsDamage(const SQLite::Exception& error) {
    const int primary = error.getErrorCode() & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

namespace {

std::string DamageMessage(const std::string& path, const std::string& detail) {
    return path + " is damaged or is not a schedule database (" + detail +
           "). It was left as it is: move it aside to start an empty schedule, or put back a copy.";
}

}  // namespace

std::string DamageMessage(const std::string& path, const SQLite::Exception& error) {
    return DamageMessage(path, error.getErrorStr());
}

void RequireUndamaged(SQLite::Database& database, const std::string& path) {
    try {
        SQLite::Statement check(database, "PRAGMA quick_check");
        // One row "ok", else one row per fault found.
        if (check.executeStep() && check.getColumn(0).getString() == "ok") return;
    } catch (const SQLite::Exception& error) {
        if (!IsDamage(error)) throw;
    }
    throw DatabaseError(DamageMessage(path, sqlite3_errstr(SQLITE_CORRUPT)));
}

std::string FolderBesideDatabase(const std::string& databasePath, const std::string& suffix) {
    const std::filesystem::path database(databasePath);
    return (database.parent_path() / (database.stem().string() + suffix)).string();
}

SQLite::Database OpenScheduleDatabase(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // The schedule and its logs are the owner's alone: SQLite gives its journal the
    // database's mode.
    if (!folder.empty()) MakePrivateFolders(folder.string());
    // A database the owner reaches through a link of theirs is opened as it is; a new one
    // is made for the owner alone, and a link to nothing is refused rather than followed.
    if (!std::filesystem::exists(path)) MakePrivateFileIfMissing(path);
    try {
        SQLite::Database database(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, kBusyTimeoutMs);
        // Reading first: a file that is not a database, or a database of a newer
        // program, is refused before anything is written to it.
        RefuseNewerSchema(database);
        database.execAndGet("PRAGMA journal_mode = WAL");
        database.exec("PRAGMA foreign_keys = ON");
        database.exec("PRAGMA synchronous = NORMAL");
        RegisterTextFunctions(database);
        SQLite::Transaction upgrade(database, SQLite::TransactionBehavior::IMMEDIATE);
        UpgradeSchema(database, LatestSchemaVersion());
        upgrade.commit();
        return database;
    } catch (const SQLite::Exception& error) {
        if (IsDamage(error)) throw DatabaseError(DamageMessage(path, error));
        throw DatabaseError(path + ": " + error.what());
    } catch (const std::runtime_error& error) {
        throw DatabaseError(error.what());
    }
}

}  // namespace schedule
