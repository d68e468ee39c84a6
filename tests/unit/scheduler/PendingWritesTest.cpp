/*
 * Checks PendingWrites with two connections to one WAL database. While the second connection holds
 * an immediate transaction, a write is refused and queued, and later writes queue behind it. Once
 * the lock is released, TryAgain replays them in order.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>

#include <optional>

#include "scheduler/runner/PendingWrites.h"
#include "tests/unit/TemporaryFolder.h"

using namespace schedule;

namespace {

// Another process holds the database: the runner's writes are kept, in order, and done
// once it lets go; none is lost, none is done twice.
TEST(PendingWrites, AWriteTheDatabaseRefusesIsKeptInOrderUntilItIsDone) {
    TemporaryFolder folder;
    const std::string path = folder / "schedule.db";
    SQLite::Database runner(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    runner.exec("PRAGMA journal_mode = WAL; CREATE TABLE ends(id INTEGER)");
    // End(id) makes a write that inserts id, so the table's final contents show which writes ran
    // and in what order.
    const auto End = [&runner](int64_t id) {
        return [&runner, id] { runner.exec("INSERT INTO ends VALUES(" + std::to_string(id) + ")"); };
    };
    PendingWrites writes;
    EXPECT_FALSE(writes.Write(1, End(1))) << "a free database takes it at once";

    std::optional<SQLite::Database> holder(std::in_place, path, SQLite::OPEN_READWRITE);
    // IMMEDIATE takes the write lock at once, so the runner's inserts are refused while it is
    // held.
    std::optional<SQLite::Transaction> held(std::in_place, *holder, SQLite::TransactionBehavior::IMMEDIATE);
    EXPECT_TRUE(writes.Write(2, End(2))) << "refused, and told";
    // Write returns false here although nothing ran; Size and the final order show that it was
    // queued.
    EXPECT_FALSE(writes.Write(3, End(3))) << "kept behind the one waiting, not tried before it";
    EXPECT_TRUE(writes.WaitingFor(2));
    EXPECT_TRUE(writes.WaitingFor(3));
    EXPECT_FALSE(writes.WaitingFor(1));
    // While the lock is still held, TryAgain throws and both writes stay queued.
    EXPECT_THROW(writes.TryAgain(), SQLite::Exception);
    EXPECT_EQ(writes.Size(), 2u);

    // Committing and closing the holder frees the lock for the retry.
    held->commit();
    held.reset();
    holder.reset();
    writes.TryAgain();
    EXPECT_TRUE(writes.Empty());
    SQLite::Statement order(runner, "SELECT group_concat(id) FROM ends");
    ASSERT_TRUE(order.executeStep());
    EXPECT_EQ(order.getColumn(0).getString(), "1,2,3");
}

}  // namespace
