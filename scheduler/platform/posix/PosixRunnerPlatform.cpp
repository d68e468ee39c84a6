/*
 * Runs the recorders on POSIX. Each handle keeps a process identity, whether this runner spawned
 * it, and a process descriptor. Start and Adopt add entries, while Ended, Forget and the
 * destructor close their descriptors. Wait passes every usable descriptor and the signal mask
 * saved at construction to RunnerWakeups.
 */
#include "scheduler/platform/posix/PosixRunnerPlatform.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "scheduler/platform/posix/SpawnedProcess.h"
#include "scheduler/platform/posix/StopSignals.h"

namespace schedule {

PosixRunnerPlatform::PosixRunnerPlatform(const std::string& databasePath) : wakeups_(databasePath) {
    sigset_t stops;
    sigemptyset(&stops);
    for (const int stop : kStopSignals) sigaddset(&stops, stop);
    // pthread_sigmask changes only the calling thread. The stop signals stay blocked from here on,
    // and the mask from before is kept so that Wait lets them through only inside ppoll.
    pthread_sigmask(SIG_BLOCK, &stops, &waitMask_);
}

PosixRunnerPlatform::~PosixRunnerPlatform() {
    // Only the descriptors are closed; the recorders themselves are left running.
    for (const auto& [handle, recorder] : recorders_) close(recorder.Descriptor);
}

RecorderHandle PosixRunnerPlatform::Watch(const ProcessIdentity& process, bool child) {
    const int descriptor = OpenProcessDescriptor(static_cast<pid_t>(process.Pid));
    recorders_[next_] = Recorder{process, child, descriptor};
    return next_++;
}

const PosixRunnerPlatform::Recorder& PosixRunnerPlatform::Find(RecorderHandle recorder) const {
    const auto found = recorders_.find(recorder);
    if (found == recorders_.end()) throw std::logic_error("no recorder watched as " + std::to_string(recorder));
    return found->second;
}

RecorderHandle PosixRunnerPlatform::Start(const RecorderStart& start) {
    const pid_t pid = SpawnWithLog(start.Program, start.Arguments, start.LogPath, start.ErrorsPath, start.Environment);
    // When the new process cannot be identified, a start time of 0 is recorded. Its end is still
    // found by reaping the pid, since it is a child.
    return Watch(IdentifyProcess(pid).value_or(ProcessIdentity{pid, 0}), true);
}

RecorderHandle PosixRunnerPlatform::Adopt(const ProcessIdentity& process) { return Watch(process, false); }

ProcessIdentity PosixRunnerPlatform::Identity(RecorderHandle recorder) const { return Find(recorder).Process; }

std::optional<RecorderEnd> PosixRunnerPlatform::Ended(RecorderHandle recorder) {
    const Recorder& watched = Find(recorder);
    RecorderEnd end;
    // A child has ended only once it is reaped, which gives its exit. An adopted process has ended
    // once its pid no longer shows the same start time, and no exit is known for it. Either way
    // the handle is then forgotten, and using it again throws.
    if (watched.Child) {
        end.Exit = ReapIfEnded(static_cast<pid_t>(watched.Process.Pid));
        if (!end.Exit) return std::nullopt;
    } else if (IsRunning(watched.Process)) {
        return std::nullopt;
    }
    Forget(recorder);
    return end;
}

bool PosixRunnerPlatform::MoveStop(RecorderHandle recorder, std::chrono::seconds left) {
    const ProcessIdentity& process = Find(recorder).Process;
    union sigval value {};
    // The seconds travel as the signal's int value, clamped to between 1 and INT32_MAX: -5 s is
    // sent as 1, and 3000000000 s as 2147483647.
    value.sival_int = static_cast<int>(std::clamp<int64_t>(left.count(), 1, INT32_MAX));
    // Checking the identity first keeps a reused pid from being signalled.
    return IsRunning(process) && sigqueue(static_cast<pid_t>(process.Pid), SIGUSR1, value) == 0;
}

void PosixRunnerPlatform::Stop(RecorderHandle recorder) { AskToEnd(Find(recorder).Process); }

void PosixRunnerPlatform::Kill(RecorderHandle program) {
    const Recorder& watched = Find(program);
    // Only a child not yet reaped: its pid, and its process group's, cannot have been reused.
    if (!watched.Child) throw std::logic_error("only a program this runner started is killed");
    const auto pid = static_cast<pid_t>(watched.Process.Pid);
    // killpg fails when no group of that id exists, but the direct kill still reaches the child.
    killpg(pid, SIGKILL);
    kill(pid, SIGKILL);
}

void PosixRunnerPlatform::Forget(RecorderHandle recorder) {
    const auto found = recorders_.find(recorder);
    if (found == recorders_.end()) return;
    close(found->second.Descriptor);
    recorders_.erase(found);
}

bool PosixRunnerPlatform::StillLaunched(const ProcessIdentity& process, const std::optional<std::string>& token) {
    return IsRunning(process) && (!token || HasLaunchToken(process.Pid, *token));
}

std::optional<ProcessIdentity> PosixRunnerPlatform::FindLaunch(const std::string& token) {
    return schedule::FindLaunch(token);
}

std::chrono::milliseconds PosixRunnerPlatform::BootNow() const { return schedule::BootNow(); }

Wake PosixRunnerPlatform::Wait(std::optional<std::chrono::milliseconds> timeout, const DoneSignal* alsoOn) {
    std::vector<int> descriptors;
    for (const auto& [handle, recorder] : recorders_)
        if (recorder.Descriptor >= 0) descriptors.push_back(recorder.Descriptor);
    if (alsoOn) descriptors.push_back(alsoOn->Waitable());
    return wakeups_.Wait(timeout, descriptors, waitMask_);
}

std::unique_ptr<RunnerPlatform> MakeRunnerPlatform(const std::string& databasePath) {
    return std::make_unique<PosixRunnerPlatform>(databasePath);
}

}  // namespace schedule
