// The runner's writes that must not be lost (a launch's process, a recording's end):
// each is done at once when it can be, else kept, in order, and tried again until the
// database takes it, however long it stays busy.
#pragma once

#include <SQLiteCpp/Exception.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace schedule {

class PendingWrites {
public:
    // Does `write` about recording `id` now, unless writes are already waiting; one the
    // database refuses is kept behind them. Returns the refusal, for the caller to tell.
    std::optional<SQLite::Exception> Write(int64_t id, std::function<void()> write);

    // Tries the waiting writes again in order; raises the first refusal, keeping it and
    // those behind it.
    void TryAgain();

    bool WaitingFor(int64_t id) const;
    bool Empty() const { return waiting_.empty(); }
    size_t Size() const { return waiting_.size(); }
    void Clear() { waiting_.clear(); }

private:
    struct Waiting {
        int64_t Id;
        std::function<void()> Write;
    };
    std::vector<Waiting> waiting_;
};

}  // namespace schedule
