// The runner's decisions about its recorders, driven through a platform that only notes
// what the runner asks of it: no process is started, and the test says how each ends.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <sstream>

#include "scheduler/platform/RunnerLock.h"
#include "scheduler/runner/Runner.h"
#include "scheduler/store/ChannelStore.h"
#include "scheduler/store/RecordingStore.h"
#include "scheduler/store/ScheduleDatabase.h"
#include "scheduler/usecases/Recordings.h"
#include "tests/unit/TemporaryFolder.h"

using namespace schedule;
using namespace std::chrono_literals;

namespace {

class NotingPlatform final : public RunnerPlatform {
public:
    std::vector<RecorderStart> Started;
    std::vector<std::chrono::seconds> MovedStops;
    int Stops = 0;
    // What the running recorder's end is once it ends; it ends at once when set at its start.
    std::optional<RecorderEnd> EndAtStart;
    // Called at each of the runner's waits, numbered from 1: what happens meanwhile.
    std::function<Wake(int)> Meanwhile;

    RecorderHandle Start(const RecorderStart& start) override {
        Started.push_back(start);
        end_ = EndAtStart;
        return static_cast<RecorderHandle>(Started.size());
    }
    RecorderHandle Adopt(const ProcessIdentity&) override { return 0; }
    ProcessIdentity Identity(RecorderHandle recorder) const override { return {4000 + recorder, 1}; }
    std::optional<RecorderEnd> Ended(RecorderHandle) override { return std::exchange(end_, std::nullopt); }
    bool MoveStop(RecorderHandle, std::chrono::seconds left) override {
        MovedStops.push_back(left);
        return true;
    }
    // As velmora-recorder does on SIGTERM: it finishes its file and exits with 0.
    void Stop(RecorderHandle) override {
        ++Stops;
        end_ = RecorderEnd{ChildEnd{0, std::nullopt}};
    }
    void Kill(RecorderHandle) override {}
    void Forget(RecorderHandle) override {}
    bool StillLaunched(const ProcessIdentity&, const std::optional<std::string>&) override { return false; }
    std::optional<ProcessIdentity> FindLaunch(const std::string&) override { return std::nullopt; }
    std::chrono::milliseconds BootNow() const override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    }
    Wake Wait(std::optional<std::chrono::milliseconds>, const DoneSignal*) override {
        ++waits_;
        if (waits_ > 500) stopRequested = 1;  // a runner that never settles ends the test
        return Meanwhile ? Meanwhile(waits_) : Wake{};
    }

    volatile std::sig_atomic_t stopRequested = 0;

private:
    std::optional<RecorderEnd> end_;
    int waits_ = 0;
};

class RunnerDecisions : public testing::Test {
protected:
    TemporaryFolder folder;
    const std::string databasePath = folder / "schedule.db";
    SQLite::Database database = OpenScheduleDatabase(databasePath);
    NotingPlatform platform;

    // A recording whose window opened a minute ago and closes in an hour.
    int64_t AddRecordingUnderWay() {
        ImportChannels(database, {{"Arte", "", "", "", "http://127.0.0.1/arte.ts"}});
        RecordingPlan plan;
        plan.ChannelId = ListChannels(database).front().Id;
        plan.Title = "Karambolage";
        const TimePoint now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
        plan.Start = now - 1min;
        plan.Stop = now + 1h;
        plan.File = folder / "recordings/karambolage.ts";
        return *RecordingWriter(database).Insert(plan);
    }

    int Run(bool once) {
        RunnerSettings settings;
        settings.DatabasePath = databasePath;
        settings.Recorder = "velmora-recorder";
        settings.LogFolder = folder / "logs";
        settings.Once = once;
        const RunnerLock lock(databasePath);
        std::ostringstream out;
        return RunSchedule(settings, lock, platform, out, platform.stopRequested);
    }

    RecordingState StateOf(int64_t id) { return FindRecording(database, id)->State; }
};

TEST_F(RunnerDecisions, ARecorderThatRefusesItsOrderIsNotStartedAgain) {
    const int64_t id = AddRecordingUnderWay();
    platform.EndAtStart = RecorderEnd{ChildEnd{2, std::nullopt}};  // velmora-recorder's refusal of its order
    EXPECT_EQ(Run(true), 1);
    ASSERT_EQ(platform.Started.size(), 1u);
    EXPECT_EQ(platform.Started[0].Program, "velmora-recorder");
    EXPECT_EQ(platform.Started[0].LogPath, folder / "logs" + "/recording-" + std::to_string(id) + ".log");
    EXPECT_EQ(StateOf(id), RecordingState::Failed);
}

TEST_F(RunnerDecisions, AMovedStopIsSentToTheRunningRecorderAndAStopAskedEndsIt) {
    const int64_t id = AddRecordingUnderWay();
    SQLite::Database other = OpenScheduleDatabase(databasePath);
    platform.Meanwhile = [&](int wait) {
        if (wait == 1) other.exec("UPDATE recordings SET stop = stop + 600 WHERE id = " + std::to_string(id));
        if (wait == 2) RequestStop(other, id);
        if (wait > 2 && StateOf(id) != RecordingState::Running) platform.stopRequested = 1;
        return Wake{wait <= 2, false};
    };
    Run(false);
    ASSERT_EQ(platform.MovedStops.size(), 1u);
    // An hour and ten minutes from the launch, less the little the test has taken.
    EXPECT_LE(platform.MovedStops[0], 1h + 10min);
    EXPECT_GT(platform.MovedStops[0], 1h + 9min);
    EXPECT_EQ(platform.Stops, 1);
    EXPECT_EQ(platform.Started.size(), 1u) << "a recorder ended on purpose is not started again";
    EXPECT_NE(StateOf(id), RecordingState::Running);
}

// A stop changed as the page and the command line change it reaches the running recorder,
// and is kept as the stop it was told, for a runner that takes it over.
TEST_F(RunnerDecisions, AChangedStopReachesTheRecorderAndIsKeptAsTheOneOrdered) {
    const int64_t id = AddRecordingUnderWay();
    SQLite::Database other = OpenScheduleDatabase(databasePath);
    const TimePoint later = FindRecording(database, id)->Stop + 20min;
    platform.Meanwhile = [&](int wait) {
        if (wait == 1) ChangeRecordingTimes(other, id, {std::nullopt, std::nullopt, ToUnix(later), std::nullopt});
        if (wait > 1 && FindRecording(other, id)->OrderedStop == later) platform.stopRequested = 1;
        return Wake{wait == 1, false};
    };
    Run(false);
    ASSERT_EQ(platform.MovedStops.size(), 1u);
    EXPECT_GT(platform.MovedStops[0], 1h + 19min);
    EXPECT_EQ(FindRecording(database, id)->OrderedStop, later);
}

// Taken off the schedule while it runs: the runner, not the request, ends its recorder,
// then the entry goes.
TEST_F(RunnerDecisions, ARunningRecordingTakenOffIsEndedByTheRunnerAndThenGoes) {
    const int64_t id = AddRecordingUnderWay();
    SQLite::Database other = OpenScheduleDatabase(databasePath);
    platform.Meanwhile = [&](int wait) {
        if (wait == 1) EXPECT_TRUE(RemoveFromSchedule(other, id, false).RecorderEnding);
        if (wait > 1 && !FindRecording(other, id)) platform.stopRequested = 1;
        return Wake{wait == 1, false};
    };
    Run(false);
    EXPECT_EQ(platform.Stops, 1);
    EXPECT_EQ(platform.Started.size(), 1u) << "a recorder ended on purpose is not started again";
    EXPECT_FALSE(FindRecording(database, id));
}

}  // namespace
