/*
 * Holds database writes that were refused and replays them in the order they were asked for.
 */
#include "scheduler/runner/PendingWrites.h"

#include <algorithm>

namespace schedule {

std::optional<SQLite::Exception> PendingWrites::Write(int64_t id, std::function<void()> write) {
    std::optional<SQLite::Exception> refusal;
    // Once anything waits, a new write is queued without being tried, so it cannot land before an
    // earlier refused one. The call then returns nothing.
    if (waiting_.empty()) {
        try {
            write();
            return std::nullopt;
        } catch (const SQLite::Exception& error) {
            refusal = error;
        }
    }
    waiting_.push_back({id, std::move(write)});
    return refusal;
}

void PendingWrites::TryAgain() {
    while (!waiting_.empty()) {
        waiting_.front().Write();
        // The entry is erased only after its write succeeds, so a write that throws stays first
        // for the next TryAgain.
        waiting_.erase(waiting_.begin());
    }
}

bool PendingWrites::WaitingFor(int64_t id) const {
    return std::any_of(waiting_.begin(), waiting_.end(), [id](const Waiting& waiting) { return waiting.Id == id; });
}

}  // namespace schedule
