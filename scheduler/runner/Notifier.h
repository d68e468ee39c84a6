// Notifications sent on a thread of their own, so that a slow or absent server never
// holds back the runner: each is posted, and tried again after each wait of the retry
// schedule while it fails, then given up with a report.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace schedule {

struct Notification {
    std::string Address;
    std::string Body;  // JSON
};

// Posts one; its failure's description, or nothing when the server took it.
using NotificationSend = std::function<std::optional<std::string>(const Notification&)>;

// The waits before each new try of a notification that failed: longer each time, so that
// a server restarting gets it and one that is down is not hammered.
std::vector<std::chrono::milliseconds> NotificationRetrySchedule();

class Notifier {
public:
    Notifier(NotificationSend send, std::vector<std::chrono::milliseconds> retries);
    // Finishes, if not done.
    ~Notifier();
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    void Post(Notification notification);
    // What was given up since last asked, one line each.
    std::vector<std::string> TakeReports();
    // Ends the thread: what was never tried is tried once, what waits to be tried again is
    // given up. Returns the reports not taken yet.
    std::vector<std::string> Finish();

private:
    struct Pending {
        Notification Sent;
        size_t Failures = 0;
        std::chrono::steady_clock::time_point Due;
    };
    void Work();
    void Failed(Pending pending, const std::string& error);

    NotificationSend send_;
    const std::vector<std::chrono::milliseconds> retries_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Pending> queue_;
    std::vector<std::string> reports_;
    bool finishing_ = false;
    std::thread worker_;
};

}  // namespace schedule
