// Which finished recordings the keeping deletes, and why, from plain facts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scheduler/planning/Retention.h"
#include "tests/unit/scheduler/TestTimes.h"

using namespace schedule;
using namespace std::chrono;

namespace {

// A fixed now, so that daysAgo and keep-days give the same results on every run.
const TimePoint kNow = Utc(2026, 12, 20, 12, 0);
// The disk shared by every recording Made builds. One case moves a recording to disk 8 to show it
// frees nothing here.
constexpr uint64_t kDisk = 7;
// 1048576 bytes; each recording is 100 MiB.
constexpr uint64_t kMiB = 1 << 20;

// Recording `id` of rule 1 (0: none), broadcast `daysAgo` days before kNow, 100 MiB on kDisk.
FinishedRecording Made(int64_t id, int64_t rule, int daysAgo, bool whole = true) {
    FinishedRecording recording;
    recording.Id = id;
    // A rule of 0 leaves SeriesId unset, so the recording belongs to no rule and is never counted.
    if (rule) recording.SeriesId = rule;
    recording.Start = kNow - days(daysAgo);
    recording.EndedAt = recording.Start + hours(1);
    recording.Whole = whole;
    recording.Disk = kDisk;
    recording.Bytes = 100 * kMiB;
    return recording;
}

FinishedRecording KeptForever(FinishedRecording recording) {
    recording.KeepForever = true;
    return recording;
}

FinishedRecording OwnDays(FinishedRecording recording, int days) {
    recording.KeepDays = days;
    return recording;
}

struct Case {
    const char* What;
    std::vector<FinishedRecording> Finished;
    // Positional as a count then days: {2, nullopt} keeps two, and {nullopt, 7} keeps seven days.
    RuleKeeping Rule;            // of rule 1
    std::optional<uint64_t> Free;  // on kDisk, when it is looked at
    int64_t MinFree = 0;
    // Given in the order RecordingsToDelete returns them, so the order of deletion is checked too.
    std::vector<std::string> Expected;  // "ID code"
};

std::vector<std::string> Decided(const Case& test) {
    RetentionFacts facts;
    facts.Finished = test.Finished;
    facts.Rules[1] = test.Rule;
    // With no Free value there is no disk fact at all, and low space cannot decide anything.
    if (test.Free) facts.Disks.push_back({kDisk, *test.Free});
    facts.MinFree = test.MinFree;
    facts.Now = kNow;
    std::vector<std::string> decided;
    // Each expiry is turned into "id code" so a whole decision compares as one vector.
    for (const Expiry& expiry : RecordingsToDelete(facts)) decided.push_back(std::to_string(expiry.Id) + " " + expiry.Why.Code);
    return decided;
}

class Retention : public testing::TestWithParam<Case> {};

// What is printed on failure makes clear which case broke.
TEST_P(Retention, DeletesWhatTheKeepingSays) { EXPECT_EQ(Decided(GetParam()), GetParam().Expected) << GetParam().What; }

// Low-space example: 50 MiB are free against a 200 MiB floor. The oldest, id 1, brings free space
// to 150 MiB, still short, so id 2 goes too and brings it to 250 MiB, and id 3 stays. When a
// rule's count already deletes 100 MiB, free space goes from 150 to 250 MiB and nothing more goes.
// A floor of 0 turns low-space deletion off.
INSTANTIATE_TEST_SUITE_P(
    Cases, Retention,
    testing::Values(
        Case{"no keeping chosen: nothing goes", {Made(1, 1, 30), Made(2, 1, 20)}, {}, std::nullopt, 0, {}},
        Case{"a rule keeping 2: the older ones go once two newer are whole",
             {Made(1, 1, 4), Made(2, 1, 3), Made(3, 1, 2), Made(4, 1, 1)}, {2, std::nullopt}, std::nullopt, 0,
             {"2 deleted.keep-count", "1 deleted.keep-count"}},
        Case{"a newer one not whole does not count: the older whole one stays",
             {Made(1, 1, 3), Made(2, 1, 2), Made(3, 1, 1, false)}, {2, std::nullopt}, std::nullopt, 0, {}},
        Case{"a failed newest stays as well as the kept ones; only older than the N-th whole go",
             {Made(1, 1, 3), Made(2, 1, 2), Made(3, 1, 1, false)}, {1, std::nullopt}, std::nullopt, 0,
             {"1 deleted.keep-count"}},
        Case{"one marked keep-forever never goes and is no episode of the count",
             {KeptForever(Made(1, 1, 3)), Made(2, 1, 2), Made(3, 1, 1)}, {1, std::nullopt}, std::nullopt, 0,
             {"2 deleted.keep-count"}},
        Case{"recordings of no rule are not counted", {Made(1, 0, 3), Made(2, 0, 2)}, {1, std::nullopt}, std::nullopt, 0, {}},
        Case{"a rule's days: those ended that many days ago go",
             {Made(1, 1, 10), Made(2, 1, 6), Made(3, 1, 1)}, {std::nullopt, 7}, std::nullopt, 0, {"1 deleted.keep-days"}},
        Case{"a recording's own days come before its rule's",
             {OwnDays(Made(1, 1, 10), 30), OwnDays(Made(2, 0, 3), 2)}, {std::nullopt, 7}, std::nullopt, 0,
             {"2 deleted.keep-days"}},
        Case{"past its days but kept forever", {KeptForever(OwnDays(Made(1, 0, 10), 2))}, {}, std::nullopt, 0, {}},
        Case{"free space under the floor: the oldest go until it holds",
             {Made(3, 0, 1), Made(1, 0, 9), Made(2, 0, 5)}, {}, 50 * kMiB, 200 * kMiB,
             {"1 deleted.low-space", "2 deleted.low-space"}},
        Case{"free space enough: nothing goes", {Made(1, 0, 9)}, {}, 300 * kMiB, 200 * kMiB, {}},
        Case{"free space low, but the oldest is kept forever: the next goes",
             {KeptForever(Made(1, 0, 9)), Made(2, 0, 5)}, {}, 150 * kMiB, 200 * kMiB, {"2 deleted.low-space"}},
        Case{"what another rule deletes counts toward the floor",
             {Made(1, 1, 9), Made(2, 1, 1), Made(3, 0, 5)}, {1, std::nullopt}, 150 * kMiB, 200 * kMiB,
             {"1 deleted.keep-count"}},
        Case{"a recording on another disk frees nothing here",
             {[] { FinishedRecording other = Made(1, 0, 9); other.Disk = 8; return other; }(), Made(2, 0, 5)}, {},
             150 * kMiB, 200 * kMiB, {"2 deleted.low-space"}},
        Case{"a recording with no file left frees nothing and stays",
             {[] { FinishedRecording empty = Made(1, 0, 9); empty.Bytes = 0; empty.Disk.reset(); return empty; }(),
              Made(2, 0, 5)},
             {}, 150 * kMiB, 200 * kMiB, {"2 deleted.low-space"}},
        Case{"no floor set: low space deletes nothing", {Made(1, 0, 9)}, {}, 1, 0, {}}));

}  // namespace
