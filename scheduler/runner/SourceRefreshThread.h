// The refresh of the guide and channel-list sources on a thread of its own, with its own
// connection to the database: a slow download never holds back the runner, which goes on
// starting and ending recordings meanwhile.
#pragma once

#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "scheduler/messages/Catalogue.h"
#include "scheduler/platform/DoneSignal.h"
#include "scheduler/readers/TimeText.h"
#include "scheduler/runner/SourceRefresh.h"

namespace schedule {

class SourceRefreshThread {
public:
    SourceRefreshThread() = default;
    // Asks a refresh under way to stop (a download ends at once) and waits for it.
    ~SourceRefreshThread();
    SourceRefreshThread(const SourceRefreshThread&) = delete;
    SourceRefreshThread& operator=(const SourceRefreshThread&) = delete;

    // Refreshes the sources due at `now` of the database at `databasePath`, reporting in
    // the language of `texts`. Not while Busy.
    void Start(const std::string& databasePath, TimePoint now, const Catalogue& texts);
    // From Start until its report is taken.
    bool Busy() const { return thread_.joinable(); }
    // Raised once the refresh has ended: to wait on with the runner's other wakes.
    const DoneSignal& Done() const { return done_; }
    // What the refresh did, once it has ended; nothing while it runs or when none ran.
    std::optional<std::string> TakeReport();
    // The sources that failed in the refresh whose report was taken last.
    std::vector<SourceFailure> TakeFailures() { return std::exchange(failures_, {}); }

private:
    DoneSignal done_;
    std::jthread thread_;
    // Written by the thread before it makes done_ readable.
    std::string report_;
    std::vector<SourceFailure> failures_;
};

}  // namespace schedule
