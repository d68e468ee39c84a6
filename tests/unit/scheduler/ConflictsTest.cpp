#include <gtest/gtest.h>

#include "scheduler/Conflicts.h"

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
        {"a running one never gives way", {{1, 0, 100, 9}, {2, 0, 150, 0, true}}, 1, {1}},
    };
    for (const Case& c : cases) EXPECT_EQ(WindowsThatGiveWay(c.windows, c.maxParallel), c.givingWay) << c.what;
}

// The sweep keeps at most maxParallel windows open at any moment, whatever the order given.
TEST(Conflicts, NeverMoreOpenThanTunersAtAnyMoment) {
    std::vector<Window> windows;
    for (int64_t id = 1; id <= 300; ++id) windows.push_back({id, (id * 37) % 500, (id * 37) % 500 + 20 + id % 90, id % 4});
    const std::set<int64_t> givingWay = WindowsThatGiveWay(windows, 3);
    for (int64_t moment = 0; moment < 700; ++moment) {
        int open = 0;
        for (const Window& window : windows)
            if (!givingWay.count(window.Id) && window.Start <= moment && moment < window.Stop) ++open;
        ASSERT_LE(open, 3) << "at " << moment;
    }
    EXPECT_FALSE(givingWay.empty());
}

TEST(Conflicts, OnlyRecordingsStillToComeOrRunningTakeATuner) {
    const TimePoint now = FromUnix(1000);
    auto recording = [](int64_t id, RecordingState state, int64_t start, int64_t stop, int pre, int post) {
        Recording r;
        r.Id = id;
        r.State = state;
        r.Start = FromUnix(start);
        r.Stop = FromUnix(stop);
        r.Pre = std::chrono::seconds(pre);
        r.Post = std::chrono::seconds(post);
        return r;
    };
    const std::vector<Recording> recordings = {
        recording(1, RecordingState::Scheduled, 2000, 3000, 60, 120),
        recording(2, RecordingState::Running, 500, 1500, 0, 0),
        recording(3, RecordingState::Done, 500, 1500, 0, 0),
        recording(4, RecordingState::Scheduled, 100, 900, 0, 0),
        recording(5, RecordingState::Failed, 2000, 3000, 0, 0),
    };
    const std::vector<Window> windows = UpcomingWindows(recordings, now);
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0].Id, 1);
    EXPECT_EQ(windows[0].Start, 1940);
    EXPECT_EQ(windows[0].Stop, 3120);
    EXPECT_EQ(windows[1].Id, 2);
    EXPECT_TRUE(windows[1].Running);
}

}  // namespace
