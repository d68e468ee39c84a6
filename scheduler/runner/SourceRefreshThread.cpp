#include "scheduler/runner/SourceRefreshThread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "scheduler/store/ScheduleDatabase.h"
#include "scheduler/runner/SourceRefresh.h"

namespace schedule {

SourceRefreshThread::SourceRefreshThread() : done_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (done_ < 0) throw std::runtime_error(std::string("eventfd: ") + std::strerror(errno));
}

SourceRefreshThread::~SourceRefreshThread() {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
    close(done_);
}

void SourceRefreshThread::Start(const std::string& databasePath, TimePoint now) {
    if (Busy()) throw std::logic_error("a source refresh is already under way");
    thread_ = std::jthread([this, databasePath, now](std::stop_token stop) {
        std::ostringstream log;
        try {
            SQLite::Database database = OpenScheduleDatabase(databasePath);
            RefreshDueSources(database, now, log, stop);
        } catch (const std::exception& error) {
            log << "could not refresh the sources: " << error.what() << '\n';
        }
        report_ = log.str();
        const uint64_t one = 1;
        // Cannot fail short of a closed descriptor: the counter is far from its limit.
        [[maybe_unused]] const ssize_t written = write(done_, &one, sizeof one);
    });
}

std::optional<std::string> SourceRefreshThread::TakeReport() {
    if (!Busy()) return std::nullopt;
    uint64_t count = 0;
    if (read(done_, &count, sizeof count) != sizeof count) return std::nullopt;  // still running
    thread_.join();
    return std::move(report_);
}

}  // namespace schedule
