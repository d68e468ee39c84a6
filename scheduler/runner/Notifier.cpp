/*
 * Delivers notifications from one worker thread through an injected send function. Post and Finish
 * hand work to Work through queue_ under mutex_, waking it with changed_. Work always takes the
 * entry due earliest and sends it with the lock released. On failure, Failed either queues it
 * again with the next retry wait or records a report, which TakeReports or Finish hands back.
 */
#include "scheduler/runner/Notifier.h"

#include <algorithm>
#include <utility>

namespace schedule {

std::vector<std::chrono::milliseconds> NotificationRetrySchedule() {
    using namespace std::chrono_literals;
    return {10s, 1min, 5min};
}

Notifier::Notifier(NotificationSend send, std::vector<std::chrono::milliseconds> retries)
    : send_(std::move(send)), retries_(std::move(retries)), worker_([this] { Work(); }) {}

Notifier::~Notifier() { Finish(); }

void Notifier::Post(Notification notification) {
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back({std::move(notification), 0, std::chrono::steady_clock::now()});
    }
    changed_.notify_one();
}

std::vector<std::string> Notifier::TakeReports() {
    const std::lock_guard lock(mutex_);
    return std::exchange(reports_, {});
}

std::vector<std::string> Notifier::Finish() {
    {
        const std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    changed_.notify_one();
    if (worker_.joinable()) worker_.join();
    return TakeReports();
}

namespace {

std::string GivenUp(const Notification& notification, size_t failures, const std::string& error) {
    return "could not notify " + notification.Address + " after " + std::to_string(failures) + " tries: " + error;
}

}  // namespace

// Under the lock.
void Notifier::Failed(Pending pending, const std::string& error) {
    ++pending.Failures;
    // With NotificationRetrySchedule's waits, the first failure waits 10s and the third 5min. The
    // fourth failure makes Failures 4, above the three waits, and is reported as given up after 4
    // tries.
    if (pending.Failures > retries_.size() || finishing_) {
        reports_.push_back(GivenUp(pending.Sent, pending.Failures, error));
        return;
    }
    pending.Due = std::chrono::steady_clock::now() + retries_[pending.Failures - 1];
    queue_.push_back(std::move(pending));
}

void Notifier::Work() {
    std::unique_lock lock(mutex_);
    while (true) {
        if (finishing_) {
            // Those waiting to be tried again are given up; those never tried get their one try.
            for (const Pending& waiting : queue_)
                if (waiting.Failures > 0)
                    reports_.push_back(GivenUp(waiting.Sent, waiting.Failures, "the runner ended before the next try"));
            std::erase_if(queue_, [](const Pending& pending) { return pending.Failures > 0; });
        }
        if (queue_.empty()) {
            if (finishing_) return;
            changed_.wait(lock);
            continue;
        }
        const auto next = std::min_element(queue_.begin(), queue_.end(),
                                           [](const Pending& a, const Pending& b) { return a.Due < b.Due; });
        // A Post also ends this wait, so the earliest entry is picked again and a newer one
        // already due is not held behind a later one.
        if (!finishing_ && next->Due > std::chrono::steady_clock::now()) {
            changed_.wait_until(lock, next->Due);
            continue;
        }
        Pending pending = std::move(*next);
        queue_.erase(next);
        // The lock is released during the send, so Post and TakeReports never wait on a slow
        // server.
        lock.unlock();
        const std::optional<std::string> error = send_(pending.Sent);
        lock.lock();
        if (error) Failed(std::move(pending), *error);
    }
}

}  // namespace schedule
