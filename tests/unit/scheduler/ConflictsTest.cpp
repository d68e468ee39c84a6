/*
 * Checks how recordings compete for a limited number of tuners. Windows are half-open time spans,
 * each with an id, an optional priority and an optional running flag. WindowsThatGiveWay returns
 * the ids that lose, and WhenWindowsGiveWay returns the moment each one loses. The cases show that
 * a higher priority wins, that among equals the lower, earlier-added id or a running window keeps
 * its tuner, and that ending exactly as another starts is no overlap. RecordingsThatGiveWay
 * applies the same rules to stored recordings with padding, their states and the max-parallel
 * setting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "scheduler/planning/Conflicts.h"
#include "scheduler/store/ScheduleDatabase.h"
#include "scheduler/store/Settings.h"
#include "tests/unit/TemporaryFolder.h"

using namespace schedule;

namespace {

TEST(Conflicts, TheLowestRankedOpenWindowGivesWay) {
    struct Case {
        const char* what;
        std::vector<Window> windows;
        int maxParallel;
        std::set<int64_t> givingWay;
    } cases[] = {
        {"none", {}, 2, {}},
        {"two overlapping, two tuners", {{1, 0, 100}, {2, 50, 150}}, 2, {}},
        {"two overlapping, one tuner: the later-added", {{1, 0, 100}, {2, 50, 150}}, 1, {2}},
        {"the later-added gives way even when it starts first", {{2, 0, 100}, {1, 50, 150}}, 1, {2}},
        {"one ends as the next starts", {{1, 0, 100}, {2, 100, 200}}, 1, {}},
        {"three overlapping, two tuners", {{1, 0, 100}, {2, 10, 100}, {3, 20, 100}}, 2, {3}},
        {"chain of pairs, two tuners", {{1, 0, 100}, {2, 50, 150}, {3, 120, 200}}, 2, {}},
        {"later-added ones give way while earlier ones hold the tuners", {{1, 0, 100}, {2, 0, 100}, {3, 0, 300}, {4, 50, 200}}, 2, {3, 4}},
        {"long one under two later pairs", {{1, 0, 1000}, {2, 10, 20}, {3, 15, 30}, {4, 500, 600}}, 2, {3}},
        {"a higher priority goes first", {{1, 0, 100}, {2, 50, 150, 5}}, 1, {1}},
        {"a higher priority stops a running one", {{1, 10, 100, 9}, {2, 0, 150, 0, true}}, 1, {2}},
        {"among equals a running one holds its tuner", {{1, 50, 100}, {2, 0, 150, 0, true}}, 1, {1}},
        {"three due at once, the last added most important", {{1, 0, 100}, {2, 0, 100}, {3, 0, 100, 5}}, 2, {2}},
    };
    for (const Case& c : cases) EXPECT_EQ(WindowsThatGiveWay(c.windows, c.maxParallel), c.givingWay) << c.what;
}

// One of lower priority records until one of higher priority opens, and gives way then;
// one that never had a tuner gives way from its start.
TEST(Conflicts, ALowerPriorityGivesWayFromTheMomentAHigherOneOpens) {
    const std::vector<Window> windows = {{1, 0, 100}, {2, 40, 80, 5}, {3, 50, 90}};
    // With one tuner, window 1 holds from 0 until the higher-priority window 2 opens at 40. Window
    // 3 opens at 50 while window 2 holds the tuner, so it gives way at its own start.
    EXPECT_EQ(WhenWindowsGiveWay(windows, 1), (std::map<int64_t, int64_t>{{1, 40}, {3, 50}}));
}

// The sweep keeps at most maxParallel windows open at any moment, whatever the order given;
// one that gives way is open until it does.
TEST(Conflicts, NeverMoreOpenThanTunersAtAnyMoment) {
    std::vector<Window> windows;
    // A fixed spread of 300 windows. Window 1, for example, runs from 37 to 58 at priority 1.
    // Every start is below 500 and every length at most 109, so all stops fall before 609, inside
    // the moments checked.
    for (int64_t id = 1; id <= 300; ++id) windows.push_back({id, (id * 37) % 500, (id * 37) % 500 + 20 + id % 90, id % 4});
    const std::map<int64_t, int64_t> givingWay = WhenWindowsGiveWay(windows, 3);
    for (int64_t moment = 0; moment < 700; ++moment) {
        int open = 0;
        for (const Window& window : windows) {
            const auto gives = givingWay.find(window.Id);
            // A window counts as open until its stop or its giving-way moment, whichever comes
            // first.
            const int64_t stop = gives == givingWay.end() ? window.Stop : std::min(window.Stop, gives->second);
            if (window.Start <= moment && moment < stop) ++open;
        }
        ASSERT_LE(open, 3) << "at " << moment;
    }
    EXPECT_FALSE(givingWay.empty());
}

// Only recordings scheduled or running whose padded window is still open take a tuner,
// with the stored max-parallel.
TEST(Conflicts, OnlyRecordingsStillToComeOrRunningTakeATuner) {
    TemporaryFolder folder;
    SQLite::Database database = OpenScheduleDatabase(folder / "schedule.db");
    database.exec("INSERT INTO channels(name, address) VALUES('A', 'http://127.0.0.1/a.ts')");
    struct Row {
        RecordingState state;
        int64_t start, stop, pre, post, priority;
    } rows[] = {
        {RecordingState::Scheduled, 2000, 3000, 60, 120, 0},  // 1: [1940, 3120)
        {RecordingState::Running, 500, 1500, 0, 0, 0},        // 2: running, at the lowest priority
        {RecordingState::Done, 500, 3000, 0, 0, 9},           // 3: ended, takes no tuner
        {RecordingState::Scheduled, 100, 900, 0, 120, 9},     // 4: its window ended at 1020
        {RecordingState::Failed, 2000, 3000, 0, 0, 9},        // 5: ended
        {RecordingState::Scheduled, 1400, 3000, 0, 0, 0},     // 6: meets 1 and 2
        {RecordingState::Scheduled, 3100, 3200, 0, 0, 5},     // 7: meets 6 and, by its padding, 1
    };
    RecordingWriter writer(database);
    for (const Row& row : rows) {
        RecordingPlan plan;
        plan.ChannelId = 1;
        plan.Start = FromUnix(row.start);
        plan.Stop = FromUnix(row.stop);
        plan.Pre = std::chrono::seconds(row.pre);
        plan.Post = std::chrono::seconds(row.post);
        plan.Priority = row.priority;
        plan.File = folder / std::to_string(row.start);
        const int64_t id = *writer.Insert(plan);
        if (row.state != RecordingState::Scheduled) {
            Outcome ended;
            ended.State = row.state;
            MarkEnded(database, id, std::nullopt, ended);
        }
    }
    WriteSetting(database, "max-parallel", "1");
    // At 1030, window 4 has closed. The running 2 holds the tuner against 6, and window 7's higher
    // priority at 3100 takes it from 1, which runs to 3120.
    EXPECT_EQ(RecordingsThatGiveWay(database, FromUnix(1030)), (std::set<int64_t>{1, 6}));
    EXPECT_EQ(RecordingsThatGiveWay(database, FromUnix(1010)), (std::set<int64_t>{1, 2, 6}))
        << "4's window is open until 1020, and the running 2 gives way to its higher priority";
    WriteSetting(database, "max-parallel", "2");
    // With two tuners, no moment holds more than two open windows: 2 and 6, then 6 and 1, then 1
    // and 7.
    EXPECT_EQ(RecordingsThatGiveWay(database, FromUnix(1030)), (std::set<int64_t>{}));
}

}  // namespace
