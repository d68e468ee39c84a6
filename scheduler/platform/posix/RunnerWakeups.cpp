#include "scheduler/platform/posix/RunnerWakeups.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace schedule {

namespace {

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

void Drain(int fd) {
    alignas(inotify_event) char buffer[4096];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
}

}  // namespace

std::chrono::milliseconds BootNow() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::nanoseconds(now.tv_nsec));
}

RunnerWakeups::RunnerWakeups(const std::string& databasePath) {
    const std::filesystem::path path = std::filesystem::absolute(databasePath);
    databaseName_ = path.filename().string();
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ < 0) Fail("inotify");
    // The folder, not the file: a database moved or replaced is seen as well, and the
    // write-ahead log that every change goes through.
    const std::string folder = path.parent_path().string();
    if (inotify_add_watch(inotify_, folder.c_str(),
                          IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO) < 0)
        Fail("inotify on " + folder);
    timer_ = timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (timer_ < 0) Fail("timerfd");
    clockStep_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (clockStep_ < 0) Fail("timerfd");
    ArmClockStepAlarm();
}

RunnerWakeups::~RunnerWakeups() {
    close(inotify_);
    close(timer_);
    close(clockStep_);
}

// An alarm far ahead on the wall clock that the kernel cancels when the clock is set.
void RunnerWakeups::ArmClockStepAlarm() {
    itimerspec alarm{};
    alarm.it_value.tv_sec = INT_MAX;
    timerfd_settime(clockStep_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &alarm, nullptr);
}

Wake RunnerWakeups::Wait(std::optional<std::chrono::milliseconds> timeout, const std::vector<int>& processes,
                         const sigset_t& waitMask) {
    itimerspec due{};
    if (timeout) {
        const auto wait = std::max(*timeout, std::chrono::milliseconds(1));
        due.it_value.tv_sec = wait.count() / 1000;
        due.it_value.tv_nsec = wait.count() % 1000 * 1000000;
    }
    timerfd_settime(timer_, 0, &due, nullptr);

    std::vector<pollfd> watched = {{inotify_, POLLIN, 0}, {timer_, POLLIN, 0}, {clockStep_, POLLIN, 0}};
    for (const int process : processes) watched.push_back({process, POLLIN, 0});
    Wake wake;
    // A change of the database ends the wait only once its burst of writes has had
    // kWriteBurst to go on: a guide import writes the log thousands of times. The other
    // wakes end it at once, a due start among them.
    std::optional<std::chrono::milliseconds> burstEnds;
    for (;;) {
        timespec left{};
        if (burstEnds) {
            const auto remaining = std::max(*burstEnds - BootNow(), std::chrono::milliseconds(0));
            left.tv_sec = remaining.count() / 1000;
            left.tv_nsec = remaining.count() % 1000 * 1000000;
        }
        const int ready = ppoll(watched.data(), watched.size(), burstEnds ? &left : nullptr, &waitMask);
        if (ready < 0) {
            if (errno == EINTR) return wake;
            Fail("poll");
        }
        if (ready == 0) return wake;
        if (watched[0].revents && DatabaseFilesChanged() && !burstEnds) {
            wake.DatabaseChanged = true;
            burstEnds = BootNow() + kWriteBurst;
        }
        if (watched[1].revents) Drain(timer_);
        if (watched[2].revents) {
            uint64_t expirations = 0;
            if (read(clockStep_, &expirations, sizeof expirations) < 0 && errno == ECANCELED) wake.ClockStepped = true;
            ArmClockStepAlarm();
        }
        const bool otherWake = std::any_of(watched.begin() + 1, watched.end(), [](const pollfd& fd) { return fd.revents != 0; });
        if (otherWake) return wake;
    }
}

// Only the database's own files count: the logs and recordings may share its folder.
bool RunnerWakeups::DatabaseFilesChanged() {
    bool changed = false;
    alignas(inotify_event) char buffer[4096];
    ssize_t length;
    while ((length = read(inotify_, buffer, sizeof buffer)) > 0)
        for (char* at = buffer; at < buffer + length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0 && std::string_view(event->name).starts_with(databaseName_)) changed = true;
            at += sizeof(inotify_event) + event->len;
        }
    return changed;
}

}  // namespace schedule
