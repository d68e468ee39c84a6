// The runner's wake-ups: a burst of database writes is one wake, and a due instant
// is not held back by a burst going on.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "scheduler/platform/posix/RunnerWakeups.h"
#include "tests/unit/TemporaryFolder.h"

using namespace schedule;
using namespace std::chrono_literals;

namespace {

class RunnerWakeupsTest : public testing::Test {
protected:
    TemporaryFolder folder;
    const std::string database = folder / "schedule.db";
    sigset_t noSignals{};
    std::atomic<bool> writing{true};

    void SetUp() override {
        sigemptyset(&noSignals);
        std::ofstream(database) << "";
    }

    // Appends to the write-ahead log every millisecond for `length`, as an import does.
    std::thread WriteFor(std::chrono::milliseconds length) {
        return std::thread([this, length] {
            const auto until = std::chrono::steady_clock::now() + length;
            std::ofstream log(database + "-wal");
            while (std::chrono::steady_clock::now() < until) {
                log << "page" << std::flush;
                std::this_thread::sleep_for(1ms);
            }
            writing = false;
        });
    }
};

TEST_F(RunnerWakeupsTest, ABurstOfWritesWakesTheRunnerOnceForEachStretchOfTheBurst) {
    RunnerWakeups wakeups(database);
    std::thread writer = WriteFor(600ms);
    int changes = 0;
    while (writing) changes += wakeups.Wait(2s, {}, noSignals).DatabaseChanged ? 1 : 0;
    writer.join();
    EXPECT_GE(changes, 1);
    // 600 writes: at most one wake for each kWriteBurst of them, and the last.
    EXPECT_LE(changes, 600ms / kWriteBurst + 1);
}

TEST_F(RunnerWakeupsTest, ADueInstantEndsTheWaitWhileWritesGoOn) {
    RunnerWakeups wakeups(database);
    std::thread writer = WriteFor(1s);
    std::this_thread::sleep_for(20ms);
    const auto before = BootNow();
    wakeups.Wait(10ms, {}, noSignals);
    const auto waited = BootNow() - before;
    writer.join();
    EXPECT_LT(waited, kWriteBurst);
}

}  // namespace
