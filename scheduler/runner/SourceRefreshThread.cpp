/*
 * Runs RefreshDueSources on a jthread that opens its own database connection and gathers its log
 * in a string. The thread writes report_ and failures_, then raises done_. TakeReport joins only
 * after taking done_, and Busy stays true until that join, so Start refuses a second refresh until
 * the report is taken.
 */
#include "scheduler/runner/SourceRefreshThread.h"

#include <sstream>
#include <stdexcept>

#include "scheduler/store/ScheduleDatabase.h"
#include "scheduler/runner/SourceRefresh.h"

namespace schedule {

SourceRefreshThread::~SourceRefreshThread() {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

void SourceRefreshThread::Start(const std::string& databasePath, TimePoint now, const Catalogue& texts) {
    if (Busy()) throw std::logic_error("a source refresh is already under way");
    // The path, the time and the texts are captured by value, so the thread does not depend on the
    // caller's objects.
    thread_ = std::jthread([this, databasePath, now, texts](std::stop_token stop) {
        std::ostringstream log;
        try {
            SQLite::Database database = OpenScheduleDatabase(databasePath);
            failures_ = RefreshDueSources(database, now, texts, log, stop);
        } catch (const std::exception& error) {
            // A failure to open the database lands in the report, and failures_ is left unchanged.
            log << texts.Render({"runner.sources-failed", {{"error", error.what()}}}) << '\n';
        }
        report_ = log.str();
        done_.Raise();
    });
}

std::optional<std::string> SourceRefreshThread::TakeReport() {
    if (!Busy()) return std::nullopt;
    if (!done_.Take()) return std::nullopt;  // still running
    thread_.join();
    return std::move(report_);
}

}  // namespace schedule
