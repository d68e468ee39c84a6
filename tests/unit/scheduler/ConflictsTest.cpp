#include <gtest/gtest.h>

#include "scheduler/Conflicts.h"

using namespace schedule;

namespace {

TEST(Conflicts, OnlyMomentsWithTooManyRecordingsCount) {
    struct Case {
        const char* what;
        std::vector<Window> windows;
        int maxParallel;
        std::set<int64_t> conflicts;
    } cases[] = {
        {"none", {}, 2, {}},
        {"two overlapping, two tuners", {{1, 0, 100}, {2, 50, 150}}, 2, {}},
        {"two overlapping, one tuner", {{1, 0, 100}, {2, 50, 150}}, 1, {1, 2}},
        {"one ends as the next starts", {{1, 0, 100}, {2, 100, 200}}, 1, {}},
        {"three overlapping, two tuners", {{1, 0, 100}, {2, 10, 100}, {3, 20, 100}}, 2, {1, 2, 3}},
        {"chain of pairs, two tuners", {{1, 0, 100}, {2, 50, 150}, {3, 120, 200}}, 2, {}},
        {"third meets only one", {{1, 0, 100}, {2, 0, 100}, {3, 0, 10}, {4, 150, 160}}, 2, {1, 2, 3}},
        {"long one under two later pairs", {{1, 0, 1000}, {2, 10, 20}, {3, 15, 30}, {4, 500, 600}}, 2, {1, 2, 3}},
    };
    for (const Case& c : cases) EXPECT_EQ(FindConflicts(c.windows, c.maxParallel), c.conflicts) << c.what;
}

TEST(Conflicts, OnlyRecordingsStillToComeOrRunningTakeATuner) {
    const TimePoint now = FromUnix(1000);
    auto recording = [](int64_t id, const std::string& state, int64_t start, int64_t stop, int pre, int post) {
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
        recording(1, state::Scheduled, 2000, 3000, 60, 120), recording(2, state::Running, 500, 1500, 0, 0),
        recording(3, state::Done, 500, 1500, 0, 0),          recording(4, state::Scheduled, 100, 900, 0, 0),
        recording(5, state::Failed, 2000, 3000, 0, 0),
    };
    const std::vector<Window> windows = UpcomingWindows(recordings, now);
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0].Id, 1);
    EXPECT_EQ(windows[0].Start, 1940);
    EXPECT_EQ(windows[0].Stop, 3120);
    EXPECT_EQ(windows[1].Id, 2);
}

}  // namespace
