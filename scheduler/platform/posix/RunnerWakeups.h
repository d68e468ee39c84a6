// What wakes the runner, and nothing else: the instant it must act next (on the
// boot clock, which goes on through a suspend and is never stepped), a change of
// the database's files by another command (inotify on the database's folder), a
// step of the wall clock, the end of a watched recorder (its pidfd) and a signal.
// With nothing due and nothing changing, the runner does not wake at all.
#pragma once

#include <signal.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "scheduler/platform/RunnerPlatform.h"

namespace schedule {

// How long a change of the database goes on being gathered before the runner acts on it.
constexpr std::chrono::milliseconds kWriteBurst{200};

class RunnerWakeups {
public:
    explicit RunnerWakeups(const std::string& databasePath);
    ~RunnerWakeups();
    RunnerWakeups(const RunnerWakeups&) = delete;
    RunnerWakeups& operator=(const RunnerWakeups&) = delete;

    // Waits up to `timeout` (none: no limit) for one of the wakes; `processes` are
    // pidfds. The writes to the database within kWriteBurst of the first are one wake. The signals are those of `waitMask` while it waits: one caught ends
    // the wait early, and one kept blocked while the runner acts ends the next wait.
    Wake Wait(std::optional<std::chrono::milliseconds> timeout, const std::vector<int>& processes,
              const sigset_t& waitMask);

private:
    void ArmClockStepAlarm();
    bool DatabaseFilesChanged();

    std::string databaseName_;
    int inotify_ = -1, timer_ = -1, clockStep_ = -1;
};

// Milliseconds on the boot clock (CLOCK_BOOTTIME).
std::chrono::milliseconds BootNow();

}  // namespace schedule
