/*
 * Checks how OpenScheduleDatabase opens the schedule store. It creates the file and its folders,
 * sets write-ahead journaling and foreign keys, and brings the schema to LatestSchemaVersion.
 * Older schemas are upgraded with their rows kept. Newer or damaged files are refused with a
 * DatabaseError and left byte for byte as they were. Two connections to one file take turns on
 * write transactions, so a second writer waits instead of failing.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/Transaction.h>

#include <chrono>
#include <thread>

#include "scheduler/store/ScheduleDatabase.h"
#include "scheduler/store/Schema.h"
#include "tests/unit/TemporaryFolder.h"

using namespace schedule;

namespace {

TEST(ScheduleDatabase, NewDatabaseIsMadeWithItsFolderInWriteAheadMode) {
    TemporaryFolder folder;
    // None of these folders exist inside the temporary folder, so opening must create them.
    const std::string path = folder / "data/velmora/schedule.db";
    SQLite::Database database = OpenScheduleDatabase(path);
    EXPECT_EQ(database.execAndGet("PRAGMA user_version").getInt(), LatestSchemaVersion());
    EXPECT_EQ(database.execAndGet("PRAGMA journal_mode").getString(), "wal");
    EXPECT_EQ(database.execAndGet("PRAGMA foreign_keys").getInt(), 1);
    EXPECT_TRUE(database.tableExists("series"));
}

TEST(ScheduleDatabase, OlderDatabaseIsUpgradedKeepingItsRows) {
    TemporaryFolder folder;
    const std::string path = folder / "schedule.db";
    {
        SQLite::Database first(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // The version 1 schema is built directly, and rows are added in its layout before the
        // upgrade.
        UpgradeSchema(first, 1);
        first.exec("INSERT INTO channels(name, address) VALUES('Arte', 'http://127.0.0.1/arte.ts')");
        first.exec("INSERT INTO recordings(channel_id, title, start, stop, file) VALUES(1, 'Karambolage', 10, 20, '/v/k.ts')");
    }
    SQLite::Database database = OpenScheduleDatabase(path);
    EXPECT_EQ(database.execAndGet("PRAGMA user_version").getInt(), LatestSchemaVersion());
    EXPECT_EQ(database.execAndGet("SELECT title FROM recordings").getString(), "Karambolage");
    // series_id comes from a later schema version and is null on rows that were written before it
    // existed.
    EXPECT_TRUE(database.execAndGet("SELECT series_id FROM recordings").isNull());
}

TEST(ScheduleDatabase, NewerDatabaseIsRefusedAndLeftAlone) {
    TemporaryFolder folder;
    const std::string path = folder / "schedule.db";
    {
        SQLite::Database newer(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // The file claims a schema version one past the newest this code knows.
        newer.exec("PRAGMA user_version = " + std::to_string(LatestSchemaVersion() + 1));
    }
    const std::string before = ReadBytes(path);
    try {
        OpenScheduleDatabase(path);
        FAIL() << "opened";
    } catch (const DatabaseError& error) {
        EXPECT_NE(std::string(error.what()).find("newer velmora-schedule"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(ReadBytes(path) == before) << "the file changed";
}

TEST(ScheduleDatabase, DamagedFileIsRefusedWithAClearMessageAndNeverWritten) {
    TemporaryFolder folder;
    struct Case {
        const char* what;
        std::string content;
    } cases[] = {
        {"text", "this is not a database, but someone's notes\n"},
        {"cut header", std::string("SQLite format 3\0", 16) + std::string(84, '\xFF') + std::string(3996, 'x')},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same file name with its own content.
        const std::string path = folder.Write("damaged.db", c.content);
        try {
            OpenScheduleDatabase(path);
            ADD_FAILURE() << c.what << ": opened";
        } catch (const DatabaseError& error) {
            EXPECT_NE(std::string(error.what()).find("is damaged or is not a schedule database"), std::string::npos)
                << error.what();
            EXPECT_NE(std::string(error.what()).find("left as it is"), std::string::npos) << error.what();
        }
        EXPECT_TRUE(ReadBytes(path) == c.content) << c.what << ": the file changed";
        // No write-ahead file appears, so refusing the file left nothing behind it.
        EXPECT_FALSE(std::filesystem::exists(path + "-wal")) << c.what;
    }
}

TEST(ScheduleDatabase, AWriterWaitsForAnotherOnesTransaction) {
    TemporaryFolder folder;
    const std::string path = folder / "schedule.db";
    SQLite::Database holder = OpenScheduleDatabase(path);
    SQLite::Database waiter = OpenScheduleDatabase(path);
    // An IMMEDIATE transaction takes the write lock at its start. The holder keeps it until the
    // other thread commits 300 ms later.
    auto transaction = std::make_unique<SQLite::Transaction>(holder, SQLite::TransactionBehavior::IMMEDIATE);
    holder.exec("INSERT INTO channels(name, address) VALUES('first', 'a')");
    std::thread release([&transaction] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        transaction->commit();
    });
    const auto started = std::chrono::steady_clock::now();
    {
        // This begin blocks until the holder commits, instead of failing as busy. The 250 ms lower
        // bound below leaves a margin under the 300 ms sleep.
        SQLite::Transaction second(waiter, SQLite::TransactionBehavior::IMMEDIATE);
        waiter.exec("INSERT INTO channels(name, address) VALUES('second', 'b')");
        second.commit();
    }
    release.join();
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(250));
    // The ids in the order first, second show that the holder's row was committed before the
    // waiter's.
    EXPECT_EQ(waiter.execAndGet("SELECT group_concat(name, ',') FROM (SELECT name FROM channels ORDER BY id)").getString(),
              "first,second");
}

}  // namespace
