/*
 * Lends read-only connections to the schedule database, one request at a time each. Borrow hands
 * out an idle connection, or opens a new one while fewer than `most` are open, or waits. A Lease
 * gives its connection back when it is destroyed, so the pool must outlive every lease.
 * Connections given back stay open for the next borrower and are never closed by the pool.
 */
#include "scheduler/web/ReaderPool.h"

#include "scheduler/store/ScheduleDatabase.h"
#include "scheduler/store/SqlTextFunctions.h"

namespace schedule::web {

namespace {

// A negative cache_size is a size in KiB rather than in pages, so each reader's cache is bounded
// in bytes.
std::unique_ptr<SQLite::Database> OpenReader(const std::string& path, int cacheKiB) {
    auto connection = std::make_unique<SQLite::Database>(path, SQLite::OPEN_READONLY, kBusyTimeoutMs);
    RegisterTextFunctions(*connection);
    connection->exec("PRAGMA cache_size = -" + std::to_string(cacheKiB));
    return connection;
}

}  // namespace

ReaderPool::ReaderPool(std::string databasePath, size_t most, int cacheKiB)
    : databasePath_(std::move(databasePath)), most_(most), cacheKiB_(cacheKiB) {}

ReaderPool::Lease::Lease(ReaderPool& pool, std::unique_ptr<SQLite::Database> connection)
    : pool_(&pool), connection_(std::move(connection)) {}

// A lease whose connection was moved out holds none and gives nothing back.
ReaderPool::Lease::~Lease() {
    if (connection_) pool_->GiveBack(std::move(connection_));
}

ReaderPool::Lease ReaderPool::Borrow() {
    std::unique_lock lock(mutex_);
    // Waits until a connection is idle or the count of open ones is below `most`.
    givenBack_.wait(lock, [this] { return !idle_.empty() || open_ < most_; });
    if (!idle_.empty()) {
        std::unique_ptr<SQLite::Database> connection = std::move(idle_.back());
        idle_.pop_back();
        return Lease(*this, std::move(connection));
    }
    // The slot is counted before the lock is dropped, so other borrowers cannot open more than
    // `most` while this one opens slowly outside the lock.
    ++open_;
    lock.unlock();
    try {
        return Lease(*this, OpenReader(databasePath_, cacheKiB_));
    } catch (...) {
        // On a failed open the slot is freed and one waiter woken, since it may now open a
        // connection itself.
        lock.lock();
        --open_;
        givenBack_.notify_one();
        throw;
    }
}

void ReaderPool::GiveBack(std::unique_ptr<SQLite::Database> connection) {
    {
        const std::lock_guard lock(mutex_);
        idle_.push_back(std::move(connection));
    }
    givenBack_.notify_one();
}

}  // namespace schedule::web
