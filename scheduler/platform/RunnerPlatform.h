// What the runner needs of the system it runs on, and nothing else: start a recorder,
// know when it ends and how, move its stop, end it, find a launch again after a restart,
// and wait for what is due. The runner decides; this only carries out, so that another
// system (a Windows runner starting Velmora_Recorder.exe and moving its stop by its
// window message) is one more implementation, and a test can stand in for the system.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scheduler/platform/DoneSignal.h"
#include "scheduler/platform/ProcessEnd.h"
#include "scheduler/platform/ProcessIdentity.h"

namespace schedule {

// A recorder to start: its program (a path, or a name looked up on PATH), its arguments,
// the files its output and its errors are appended to, and variables ("NAME=VALUE")
// added to the runner's environment.
struct RecorderStart {
    std::string Program;
    std::vector<std::string> Arguments;
    std::string LogPath;
    std::string ErrorsPath;
    std::vector<std::string> Environment;
};

// A recorder being watched, by a number the platform gives it.
using RecorderHandle = int64_t;

// How a watched recorder ended: its exit when the runner started it, nothing when it was
// taken over from an earlier runner (only its parent learns how it ended).
struct RecorderEnd {
    std::optional<ChildEnd> Exit;
};

// Why a wait ended, besides a due instant, a recorder's end or a stop request.
struct Wake {
    bool DatabaseChanged = false;
    bool ClockStepped = false;
};

class RunnerPlatform {
public:
    virtual ~RunnerPlatform() = default;

    // Starts a recorder, never ended with the runner (a recording goes on while the
    // runner restarts), and watches it. Raises SpawnError when it cannot start.
    virtual RecorderHandle Start(const RecorderStart& start) = 0;
    // Watches a recorder an earlier runner started.
    virtual RecorderHandle Adopt(const ProcessIdentity& process) = 0;
    virtual ProcessIdentity Identity(RecorderHandle recorder) const = 0;
    // Its end once it has ended, after which it is no longer watched; nothing while it runs.
    virtual std::optional<RecorderEnd> Ended(RecorderHandle recorder) = 0;
    // Tells a running recorder its stop moved: `left` is what it still has to record.
    // False when it no longer runs or could not be told.
    virtual bool MoveStop(RecorderHandle recorder, std::chrono::seconds left) = 0;
    // Asks a running recorder to end now; it finishes its file and keeps it.
    virtual void Stop(RecorderHandle recorder) = 0;
    // Ends a program it started at once, with the processes that program started (for a
    // command run after a recording that overran its time limit); its end is then known by Ended.
    virtual void Kill(RecorderHandle program) = 0;
    // No longer watched, left running: the next runner takes it over.
    virtual void Forget(RecorderHandle recorder) = 0;

    // Whether `process` still runs and is the launch of `token` (none: any launch).
    virtual bool StillLaunched(const ProcessIdentity& process, const std::optional<std::string>& token) = 0;
    // The running recorder started with the launch token `token`, whatever its pid.
    virtual std::optional<ProcessIdentity> FindLaunch(const std::string& token) = 0;

    // Now on the boot clock, which goes on through a suspend and is never stepped.
    virtual std::chrono::milliseconds BootNow() const = 0;
    // Waits up to `timeout` (none: no limit) for a change of the database, a step of the
    // wall clock, the end of a watched recorder, `alsoOn` raised or a stop request. The
    // writes of one burst of changes are one wake.
    virtual Wake Wait(std::optional<std::chrono::milliseconds> timeout, const DoneSignal* alsoOn) = 0;
};

// This system's platform for the runner of the database at `databasePath`, made on the
// thread that runs the runner.
std::unique_ptr<RunnerPlatform> MakeRunnerPlatform(const std::string& databasePath);

}  // namespace schedule
