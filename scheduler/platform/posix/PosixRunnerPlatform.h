// The runner's platform on Linux: recorders started with posix_spawn and watched by their
// pidfd, a moved stop sent as SIGUSR1 with the seconds left (as velmora-recorder takes
// it), an end asked by SIGTERM, launches found again in /proc, and the wait on ppoll.
#pragma once

#include <signal.h>

#include <map>
#include <string>

#include "scheduler/platform/RunnerPlatform.h"
#include "scheduler/platform/posix/RunnerWakeups.h"

namespace schedule {

class PosixRunnerPlatform final : public RunnerPlatform {
public:
    // Watches the database at `databasePath` for changes. Made on the thread that runs the
    // runner: from then on that thread takes SIGINT, SIGTERM and SIGHUP only while it
    // waits (kStopSignals), so that one sent while the runner acts ends the very next wait
    // instead of being missed by it.
    explicit PosixRunnerPlatform(const std::string& databasePath);
    ~PosixRunnerPlatform() override;

    RecorderHandle Start(const RecorderStart& start) override;
    RecorderHandle Adopt(const ProcessIdentity& process) override;
    ProcessIdentity Identity(RecorderHandle recorder) const override;
    std::optional<RecorderEnd> Ended(RecorderHandle recorder) override;
    bool MoveStop(RecorderHandle recorder, std::chrono::seconds left) override;
    void Stop(RecorderHandle recorder) override;
    void Kill(RecorderHandle program) override;
    void Forget(RecorderHandle recorder) override;
    bool StillLaunched(const ProcessIdentity& process, const std::optional<std::string>& token) override;
    std::optional<ProcessIdentity> FindLaunch(const std::string& token) override;
    std::chrono::milliseconds BootNow() const override;
    Wake Wait(std::optional<std::chrono::milliseconds> timeout, const DoneSignal* alsoOn) override;

private:
    struct Recorder {
        ProcessIdentity Process;
        bool Child = false;
        int Descriptor = -1;  // pidfd, readable once it ends
    };
    RecorderHandle Watch(const ProcessIdentity& process, bool child);
    const Recorder& Find(RecorderHandle recorder) const;

    RunnerWakeups wakeups_;
    sigset_t waitMask_{};
    std::map<RecorderHandle, Recorder> recorders_;
    RecorderHandle next_ = 1;
};

}  // namespace schedule
