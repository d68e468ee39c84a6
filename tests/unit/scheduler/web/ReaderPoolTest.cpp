// The page's read-only connections: each request that reads has one of its own.
#include <gtest/gtest.h>

#include <SQLiteCpp/Statement.h>

#include "scheduler/store/ScheduleDatabase.h"
#include "scheduler/web/ReaderPool.h"
#include "tests/unit/TemporaryFolder.h"

using namespace schedule;
using namespace schedule::web;

namespace {

// execAndGet throws when the query returns no row, so this only suits a database where
// max-parallel has been inserted.
std::string MaxParallel(SQLite::Database& database) {
    return database.execAndGet("SELECT value FROM settings WHERE name = 'max-parallel'").getString();
}

}  // namespace

TEST(ReaderPool, AReaderGoesOnWhileAnotherHoldsItsReadOpenEachOnItsOwnSnapshot) {
    TemporaryFolder folder;
    const std::string path = folder / "schedule.db";
    SQLite::Database writer = OpenScheduleDatabase(path);
    writer.exec("INSERT INTO settings(name, value) VALUES('max-parallel', '2'), ('default-post', '5')");
    // The last argument comes back as the connection's cache size, checked in the second test.
    ReaderPool pool(path, 2, 1024);

    const ReaderPool::Lease first = pool.Borrow();
    // Ordering by name puts default-post first, so the first step reads default-post and the
    // second step reads max-parallel, whose value was 2 when this read began.
    SQLite::Statement held(*first, "SELECT value FROM settings ORDER BY name");
    ASSERT_TRUE(held.executeStep()) << "its read stays open until the statement ends";
    // The write lands while the first reader's read transaction is still open on its step.
    writer.exec("UPDATE settings SET value = '3' WHERE name = 'max-parallel'");

    const ReaderPool::Lease second = pool.Borrow();
    EXPECT_EQ(MaxParallel(*second), "3") << "the second reader sees the write made since the first began";
    ASSERT_TRUE(held.executeStep());
    EXPECT_EQ(held.getColumn(0).getString(), "2") << "the first keeps the snapshot its read began on";
}

TEST(ReaderPool, ALentConnectionCannotWriteAndHasTheCacheAsked) {
    TemporaryFolder folder;
    const std::string path = folder / "schedule.db";
    SQLite::Database writer = OpenScheduleDatabase(path);
    ReaderPool pool(path, 1, 1024);
    const ReaderPool::Lease reader = pool.Borrow();
    // The lent connection is read-only, so an insert throws instead of changing the settings.
    EXPECT_THROW(reader->exec("INSERT INTO settings(name, value) VALUES('max-parallel', '2')"), SQLite::Exception);
    // SQLite reports a negative cache_size as a size in KiB, so a cache of 1024 comes back as
    // -1024.
    EXPECT_EQ(reader->execAndGet("PRAGMA cache_size").getInt64(), -1024);
}
