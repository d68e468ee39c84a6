// Read-only connections to the schedule database, each lent to one request at a time, so
// that the requests that only read go on side by side: in write-ahead mode any number of
// readers proceed beside the one writer, each on its own snapshot. Each connection's page
// cache is given a fixed size, so that what the readers hold is bounded.
#pragma once

#include <SQLiteCpp/Database.h>

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace schedule::web {

class ReaderPool {
public:
    // At most `most` connections, opened when first needed, each with a page cache of `cacheKiB`.
    ReaderPool(std::string databasePath, size_t most, int cacheKiB);
    ReaderPool(const ReaderPool&) = delete;
    ReaderPool& operator=(const ReaderPool&) = delete;

    // A connection lent for as long as the lease lives.
    class Lease {
    public:
        Lease(Lease&& other) noexcept = default;
        Lease& operator=(Lease&&) = delete;
        ~Lease();
        SQLite::Database& operator*() const { return *connection_; }
        SQLite::Database* operator->() const { return connection_.get(); }

    private:
        friend class ReaderPool;
        Lease(ReaderPool& pool, std::unique_ptr<SQLite::Database> connection);
        ReaderPool* pool_;
        std::unique_ptr<SQLite::Database> connection_;
    };

    // A connection no one else uses until the lease ends; waits while all `most` are lent.
    // Raises SQLite::Exception when a new connection cannot be opened.
    Lease Borrow();

private:
    void GiveBack(std::unique_ptr<SQLite::Database> connection);

    const std::string databasePath_;
    const size_t most_;
    const int cacheKiB_;
    std::mutex mutex_;
    std::condition_variable givenBack_;
    std::vector<std::unique_ptr<SQLite::Database>> idle_;
    size_t open_ = 0;
};

}  // namespace schedule::web
