/*
 * These tests cover starting a child with its output sent to log files, finding it again by its
 * launch token, and watching for its end through a process descriptor. They also check process
 * identity, which tells a process from a later one with the same pid, and the per-database runner
 * lock. Every spawned child is reaped through WaitForEnd so none is left behind. WaitForEnd polls
 * up to 500 times, 10 ms apart, which is about 5 s, then kills the child with SIGKILL and reaps
 * it.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "scheduler/platform/ProcessIdentity.h"
#include "scheduler/platform/RunnerLock.h"
#include "scheduler/platform/posix/SpawnedProcess.h"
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

TEST(SpawnedProcess, OutputAndErrorsAppendToTheirFilesAndTheExitCodeIsKept) {
    TemporaryFolder folder;
    const std::string log = folder.Write("recording.log", "earlier launch\n");
    const std::string errors = folder / "recording.errors";
    // The script shows where each stream goes: stdout and the environment variable's value go to
    // the log, and stderr goes to the errors file. Because `read` finds no input, the script
    // prints no-input, and exit 3 shows the exit code is kept.
    const pid_t pid = SpawnWithLog(
        "sh", {"-c", "echo out; echo err >&2; echo \"$VELMORA_LAUNCH\"; read line || echo no-input; exit 3"}, log, errors,
        {"VELMORA_LAUNCH=token"});
    const ChildEnd end = WaitForEnd(pid);
    EXPECT_EQ(end.ExitCode, 3);
    EXPECT_FALSE(end.Signal);
    // The earlier contents are still at the front, so the log is appended to, not truncated.
    EXPECT_EQ(ReadBytes(log), "earlier launch\nout\ntoken\nno-input\n");
    EXPECT_EQ(ReadBytes(errors), "err\n");
}

TEST(SpawnedProcess, ALaunchIsFoundByItsTokenAndItsEndIsSeenOnItsDescriptor) {
    TemporaryFolder folder;
    const pid_t pid = SpawnWithLog("sleep", {"30"}, folder / "log", folder / "errors", {"VELMORA_LAUNCH=abc123"});
    const int descriptor = OpenProcessDescriptor(pid);
    ASSERT_GE(descriptor, 0);
    // The child carries its environment once it has run the program.
    for (int i = 0; i < 200 && !HasLaunchToken(pid, "abc123"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A prefix of the token does not match, so the whole value is compared.
    EXPECT_TRUE(HasLaunchToken(pid, "abc123"));
    EXPECT_FALSE(HasLaunchToken(pid, "abc12"));
    const auto found = FindLaunch("abc123");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Pid, pid);
    EXPECT_FALSE(FindLaunch("not-launched"));
    pollfd watched{descriptor, POLLIN, 0};
    // With a timeout of 0, poll returns 0 while the child runs; after SIGTERM the descriptor
    // becomes readable within 5 s.
    EXPECT_EQ(poll(&watched, 1, 0), 0) << "still running";
    kill(pid, SIGTERM);
    EXPECT_EQ(poll(&watched, 1, 5000), 1) << "its end wakes the descriptor";
    WaitForEnd(pid);
    close(descriptor);
}

TEST(SpawnedProcess, ChildHasItsOwnProcessGroupAndDefaultSignals) {
    TemporaryFolder folder;
    const std::string log = folder / "log";
    // SIGTERM is ignored only while spawning, and restored at once after. The child still dies
    // from SIGTERM, which shows the spawn gives it default signal handling.
    signal(SIGTERM, SIG_IGN);
    const pid_t pid = SpawnWithLog("sleep", {"30"}, log, log);
    signal(SIGTERM, SIG_DFL);
    // The child leads its own process group.
    EXPECT_EQ(getpgid(pid), pid);
    kill(pid, SIGTERM);
    const ChildEnd end = WaitForEnd(pid);
    EXPECT_EQ(end.Signal, SIGTERM);
    // A child ended by a signal has a Signal and no ExitCode.
    EXPECT_FALSE(end.ExitCode);
}

TEST(SpawnedProcess, AMissingProgramIsReported) {
    TemporaryFolder folder;
    // A missing program reaches the caller as a SpawnError.
    EXPECT_THROW(SpawnWithLog(folder / "no-such-recorder", {}, folder / "log", folder / "errors"), SpawnError);
}

TEST(ProcessIdentity, TellsAProcessFromALaterOneWithTheSamePid) {
    TemporaryFolder folder;
    const pid_t pid = SpawnWithLog("sleep", {"30"}, folder / "log", folder / "errors");
    const auto identity = IdentifyProcess(pid);
    ASSERT_TRUE(identity);
    EXPECT_TRUE(IsRunning(*identity));
    // The same pid with other start ticks counts as a different process, so a reused pid is not
    // taken for the old one.
    EXPECT_FALSE(IsRunning({identity->Pid, identity->StartTicks + 1}));
    kill(pid, SIGKILL);
    // A zombie is not running any more, before it is reaped...
    for (int i = 0; i < 200 && IsRunning(*identity); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(IsRunning(*identity));
    WaitForEnd(pid);
    // ...nor after.
    EXPECT_FALSE(IsRunning(*identity));
    // Pid 0 yields no identity.
    EXPECT_FALSE(IdentifyProcess(0));
}

TEST(RunnerLock, OneRunnerPerDatabaseUntilItEnds) {
    TemporaryFolder folder;
    const std::string database = folder / "schedule.db";
    {
        RunnerLock first(database);
        // A second lock on the same database fails even within one process, while a lock on
        // another database is unaffected.
        EXPECT_THROW(RunnerLock second(database), std::runtime_error);
        RunnerLock other(folder / "other.db");
    }
    // Leaving the scope releases the lock.
    EXPECT_NO_THROW(RunnerLock again(database));
}

TEST(RunnerLock, EveryNameOfTheFileReachesTheSameLock) {
    TemporaryFolder folder;
    const std::string database = folder / "schedule.db";
    RunnerLock first(database);
    std::filesystem::create_symlink(database, folder / "symlink.db");
    std::filesystem::create_hard_link(database, folder / "hardlink.db");
    // A symlink and a hard link both reach the same locked file, so the lock goes by the file and
    // not by its name.
    for (const char* name : {"symlink.db", "hardlink.db"})
        EXPECT_THROW(RunnerLock second(folder / name), std::runtime_error) << name;
}

}  // namespace
