// A channel watched live holds a tuner below every recording: refused when none is free, and
// ended a little before a recording that needs its tuner starts.
#include <gtest/gtest.h>

#include "scheduler/planning/Conflicts.h"
#include "scheduler/store/ScheduleDatabase.h"
#include "scheduler/store/Settings.h"
#include "tests/unit/TemporaryFolder.h"

using namespace schedule;

namespace {

// A recording for one case: start and stop in Unix seconds, whether it is already running, and its
// priority.
struct Planned {
    int64_t Start, Stop;
    bool Running = false;
    int64_t Priority = 0;
};

TEST(LiveViews, GiveWayToRecordingsAndToEarlierViews) {
    // The margin before a recording's start: at now 990 a recording at 1000 is 10 seconds away and
    // takes its tuner; at 980 it is 20 seconds away and does not yet.
    constexpr std::chrono::seconds kAhead{15};
    struct Case {
        const char* what;
        std::vector<Planned> recordings;
        std::vector<LiveWindow> views;
        int64_t now;
        const char* maxParallel;
        std::set<int64_t> givingWay;
    } cases[] = {
        {"a free tuner", {}, {{7, FromUnix(0)}}, 100, "1", {}},
        {"a second view finds no tuner", {}, {{7, FromUnix(0)}, {8, FromUnix(50)}}, 100, "1", {8}},
        {"the later view gives way, whatever the order given", {}, {{8, FromUnix(50)}, {7, FromUnix(0)}}, 100, "1", {8}},
        {"two tuners for two views", {}, {{7, FromUnix(0)}, {8, FromUnix(50)}}, 100, "2", {}},
        {"a recording running holds the only tuner", {{0, 5000, true}}, {{7, FromUnix(100)}}, 100, "1", {7}},
        {"even one of the lowest priority", {{0, 5000, true, -1000}}, {{7, FromUnix(100)}}, 100, "1", {7}},
        {"a recording starting later than the margin", {{1000, 2000}}, {{7, FromUnix(0)}}, 980, "1", {}},
        {"a recording starting within the margin", {{1000, 2000}}, {{7, FromUnix(0)}}, 990, "1", {7}},
        {"a recording due with a tuner to spare", {{1000, 2000}}, {{7, FromUnix(0)}}, 990, "2", {}},
        {"the recording takes the later view's tuner", {{1000, 2000}}, {{7, FromUnix(0)}, {8, FromUnix(10)}}, 990, "2", {8}},
        {"a recording that has ended takes none", {{0, 500}}, {{7, FromUnix(600)}}, 600, "1", {}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh database, so nothing carries over; the one channel inserted gets
        // id 1, which every plan uses.
        TemporaryFolder folder;
        SQLite::Database database = OpenScheduleDatabase(folder / "schedule.db");
        database.exec("INSERT INTO channels(name, address) VALUES('A', 'http://127.0.0.1/a.ts')");
        RecordingWriter writer(database);
        for (const Planned& planned : c.recordings) {
            RecordingPlan plan;
            plan.ChannelId = 1;
            plan.Start = FromUnix(planned.Start);
            plan.Stop = FromUnix(planned.Stop);
            plan.Priority = planned.Priority;
            plan.File = folder / std::to_string(planned.Start);
            const int64_t id = *writer.Insert(plan);
            // The recording is marked Running through MarkEnded, so it holds its tuner whatever
            // its priority.
            if (planned.Running) {
                Outcome running;
                running.State = RecordingState::Running;
                MarkEnded(database, id, std::nullopt, running);
            }
        }
        // max-parallel sets how many tuners recordings and views share; among views, the one
        // started later gives way, whatever order they are passed in.
        WriteSetting(database, "max-parallel", c.maxParallel);
        EXPECT_EQ(LiveViewsGivingWay(database, c.views, FromUnix(c.now), kAhead), c.givingWay) << c.what;
    }
}

}  // namespace
