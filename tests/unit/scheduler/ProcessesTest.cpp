#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "scheduler/ProcessIdentity.h"
#include "scheduler/RunnerLock.h"
#include "scheduler/SpawnedProcess.h"
#include "tests/unit/TemporaryFolder.h"

using namespace schedule;

namespace {

ChildEnd WaitForEnd(pid_t pid) {
    for (int i = 0; i < 500; ++i) {
        if (auto end = ReapIfEnded(pid)) return *end;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    return *ReapIfEnded(pid);
}

TEST(SpawnedProcess, OutputAndErrorsAppendToTheLogAndTheExitCodeIsKept) {
    TemporaryFolder folder;
    const std::string log = folder.Write("recording.log", "earlier launch\n");
    const pid_t pid = SpawnWithLog("sh", {"-c", "echo out; echo err >&2; read line || echo no-input; exit 3"}, log);
    const ChildEnd end = WaitForEnd(pid);
    EXPECT_EQ(end.ExitCode, 3);
    EXPECT_FALSE(end.Signal);
    EXPECT_EQ(ReadBytes(log), "earlier launch\nout\nerr\nno-input\n");
}

TEST(SpawnedProcess, ChildHasItsOwnProcessGroupAndDefaultSignals) {
    TemporaryFolder folder;
    const std::string log = folder / "log";
    signal(SIGTERM, SIG_IGN);
    const pid_t pid = SpawnWithLog("sleep", {"30"}, log);
    signal(SIGTERM, SIG_DFL);
    EXPECT_EQ(getpgid(pid), pid);
    kill(pid, SIGTERM);
    const ChildEnd end = WaitForEnd(pid);
    EXPECT_EQ(end.Signal, SIGTERM);
    EXPECT_FALSE(end.ExitCode);
}

TEST(SpawnedProcess, AMissingProgramIsReported) {
    TemporaryFolder folder;
    EXPECT_THROW(SpawnWithLog(folder / "no-such-recorder", {}, folder / "log"), SpawnError);
}

TEST(ProcessIdentity, TellsAProcessFromALaterOneWithTheSamePid) {
    TemporaryFolder folder;
    const pid_t pid = SpawnWithLog("sleep", {"30"}, folder / "log");
    const auto identity = IdentifyProcess(pid);
    ASSERT_TRUE(identity);
    EXPECT_TRUE(IsRunning(*identity));
    EXPECT_FALSE(IsRunning({identity->Pid, identity->StartTicks + 1}));
    kill(pid, SIGKILL);
    // A zombie is not running any more, before it is reaped...
    for (int i = 0; i < 200 && IsRunning(*identity); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(IsRunning(*identity));
    WaitForEnd(pid);
    // ...nor after.
    EXPECT_FALSE(IsRunning(*identity));
    EXPECT_FALSE(IdentifyProcess(0));
}

TEST(RunnerLock, OneRunnerPerDatabaseUntilItEnds) {
    TemporaryFolder folder;
    const std::string database = folder / "schedule.db";
    {
        RunnerLock first(database);
        EXPECT_THROW(RunnerLock second(database), std::runtime_error);
        RunnerLock other(folder / "other.db");
    }
    EXPECT_NO_THROW(RunnerLock again(database));
}

}  // namespace
