// What the use cases decide for every face: what they refuse and how, that several
// settings are stored together or not at all, and that a running recording taken off the
// schedule stays, hidden, until the runner has ended its recorder.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "scheduler/store/ChannelStore.h"
#include "scheduler/store/RecordingStore.h"
#include "scheduler/store/ScheduleDatabase.h"
#include "scheduler/store/SeriesStore.h"
#include "scheduler/store/Settings.h"
#include "scheduler/usecases/Recordings.h"
#include "scheduler/usecases/Refusal.h"
#include "scheduler/usecases/Rules.h"
#include "scheduler/usecases/Settings.h"
#include "scheduler/usecases/Sources.h"
#include "tests/unit/TemporaryFolder.h"

using namespace schedule;
using namespace std::chrono_literals;

namespace {

// Answers every lookup with nullptr, as getenv does for an unset variable, so EditRule finds no
// environment variables at all.
const char* NoEnvironment(const char*) { return nullptr; }

// The kind a use case refuses with; nothing when it is not refused.
std::optional<RefusalKind> RefusalOf(const std::function<void()>& useCase) {
    // Only a Refusal is caught. Any other exception escapes and fails the test, so a use case that
    // fails some other way is never counted as refused.
    try {
        useCase();
    } catch (const Refusal& refusal) {
        return refusal.Kind;
    }
    return std::nullopt;
}

// Each test opens its own database in its own folder. Members start in declaration order, so the
// folder exists before the database file is opened in it.
class UseCases : public testing::Test {
protected:
    TemporaryFolder folder;
    SQLite::Database database = OpenScheduleDatabase(folder / "schedule.db");
    // Floored to whole seconds, so times built from it carry no fraction that a round trip through
    // Unix seconds would lose.
    const TimePoint now = std::chrono::floor<std::chrono::seconds>(Now());

    // A recording whose window opened a minute ago, launched when `running`; of a new rule when `ofRule`.
    Recording Add(bool running, bool ofRule = false) {
        // The channel is imported on the first call only, so every recording of a test shares it.
        if (ListChannels(database).empty()) ImportChannels(database, {{"Arte", "", "", "", "http://127.0.0.1/arte.ts"}});
        RecordingPlan plan;
        plan.ChannelId = ListChannels(database).front().Id;
        plan.Title = "Karambolage";
        plan.Start = now - 1min;
        plan.Stop = now + 1h;
        plan.File = folder.Write("karambolage.ts", "recorded");
        if (ofRule) {
            SeriesRule rule;
            rule.Title = plan.Title;
            plan.SeriesId = InsertSeries(database, rule);
        }
        // Insert's optional id is dereferenced, and the full row is read back from the store.
        const Recording recording = *FindRecording(database, *RecordingWriter(database).Insert(plan));
        // Claims the launch with the token "token", which MarkEnded must later repeat. The claim
        // has to succeed for the recording to count as running.
        if (running) EXPECT_TRUE(ClaimLaunch(database, recording, {"token", recording.WindowStop(), folder / "log", plan.File, {}}));
        // Read again so the returned copy carries the state the claim wrote.
        return *FindRecording(database, recording.Id);
    }
};

// Three recordings: one yet to come, one running, and one running and then taken off. The last
// still exists for the runner, yet every use case must answer NotFound for it.
TEST_F(UseCases, EachRefusesWhatItCannotDoWithItsKind) {
    const int64_t toCome = Add(false).Id;
    const int64_t running = Add(true).Id;
    const int64_t removed = Add(true).Id;
    RemoveFromSchedule(database, removed, false);
    // Moves only the stop, two hours ahead, which is valid by itself. So refusing it for the
    // removed recording comes from the removal alone.
    const RecordingChange laterStop{std::nullopt, std::nullopt, ToUnix(now + 2h), std::nullopt};
    struct Case {
        const char* what;
        std::function<void()> useCase;
        RefusalKind kind;
    } cases[] = {
        {"stop one to come", [&] { StopRecordingNow(database, toCome); }, RefusalKind::WrongState},
        {"stop one taken off", [&] { StopRecordingNow(database, removed); }, RefusalKind::NotFound},
        {"change one taken off", [&] { ChangeRecordingTimes(database, removed, laterStop); }, RefusalKind::NotFound},
        {"remove one taken off", [&] { RemoveFromSchedule(database, removed, false); }, RefusalKind::NotFound},
        {"remove the rule of one without", [&] { RemoveFromSchedule(database, toCome, true); }, RefusalKind::Invalid},
        {"move the start of one running",
         [&] { ChangeRecordingTimes(database, running, {5, std::nullopt, std::nullopt, std::nullopt}); },
         RefusalKind::WrongState},
        {"stop one before its start",
         [&] { ChangeRecordingTimes(database, toCome, {std::nullopt, std::nullopt, ToUnix(now - 2min), std::nullopt}); },
         RefusalKind::Invalid},
        {"priority of none", [&] { SetRecordingPriority(database, removed + 1, 3, now); }, RefusalKind::NotFound},
        {"change no rule", [&] { EditRule(database, 99, {1, {}, {}, {}}, "", NoEnvironment, now); }, RefusalKind::NotFound},
        {"delete no rule", [&] { DeleteRule(database, 99); }, RefusalKind::NotFound},
        {"keep standard input", [&] { AddDailySource(database, source_kind::Guide, "-"); }, RefusalKind::Invalid},
        {"keep another scheme", [&] { AddDailySource(database, source_kind::Guide, "ftp://x/g.xml"); }, RefusalKind::Invalid},
        {"keep no file", [&] { AddDailySource(database, source_kind::Guide, folder / "none.xml"); }, RefusalKind::NotFound},
        {"keep a file as fetched", [&] { KeepImportedAddress(database, source_kind::Guide, folder / "g.xml", now); },
         RefusalKind::Invalid},
        {"remove no source", [&] { RemoveDailySource(database, source_kind::Channels, 7); }, RefusalKind::NotFound},
        {"read no setting", [&] { SettingValue(database, "no-such-setting"); }, RefusalKind::NotFound},
        {"set a wrong value", [&] { SetSettings(database, {{"max-parallel", "zero"}}); }, RefusalKind::Invalid},
    };
    // All cases share one database in order, so each refused case must leave it as it found it for
    // the next.
    for (const Case& c : cases) EXPECT_EQ(RefusalOf(c.useCase), c.kind) << c.what;
    // The refused start change to 5 left the running recording's pre-padding at its inserted 0 s.
    EXPECT_EQ(FindRecording(database, running)->Pre, 0s) << "a refused change changes nothing";
}

// The value is read anew each round. After case 1 stores 3, cases 2 and 3 still expect 3, although
// "4" alone would be valid, because a refused partner value drops the whole set.
TEST_F(UseCases, SettingsAreAllStoredOrNoneWhenOneIsRefused) {
    const struct {
        std::vector<std::pair<std::string, std::string>> values;
        bool stored;
    } cases[] = {
        {{{"max-parallel", "3"}, {"default-post", "5"}}, true},
        {{{"max-parallel", "4"}, {"default-post", "many"}}, false},
        {{{"max-parallel", "4"}, {"no-such-setting", "1"}}, false},
    };
    for (const auto& c : cases) {
        const std::string before = ReadSetting(database, "max-parallel");
        // Each case's message names the second setting, the one that sets it apart.
        EXPECT_EQ(RefusalOf([&] { SetSettings(database, c.values); }).has_value(), !c.stored) << c.values[1].first;
        EXPECT_EQ(ReadSetting(database, "max-parallel"), c.stored ? c.values[0].second : before) << c.values[1].first;
    }
}

// Taken off while it runs, a recording leaves the lists at once but stays for the runner,
// asked to stop, until the end of its launch takes it off: its recorder is never left
// without the entry that lets a runner end it.
TEST_F(UseCases, ARunningRecordingTakenOffStaysForTheRunnerUntilItsRecorderHasEnded) {
    // Run once without a series rule and once with one, asking for the rule to be removed as well.
    for (const bool series : {false, true}) {
        const Recording recording = Add(true, series);
        const Removal removal = RemoveFromSchedule(database, recording.Id, series);
        EXPECT_TRUE(removal.RecorderEnding) << series;
        EXPECT_TRUE(removal.FileStays) << series;
        EXPECT_TRUE(ListRecordings(database).empty()) << series;
        const std::optional<Recording> left = FindRecording(database, recording.Id);
        ASSERT_TRUE(left) << series;
        EXPECT_TRUE(left->RemovalRequested && left->StopRequested) << series;
        // It is still listed as running, so even a runner started after the removal finds it and
        // ends it.
        EXPECT_EQ(RunningRecordings(database).size(), 1u) << "a runner started later ends it too";

        Outcome ended;
        ended.State = RecordingState::Partial;
        // Ending the launch with the token it was claimed with is what finally deletes the row.
        MarkEnded(database, recording.Id, std::string("token"), ended);
        EXPECT_FALSE(FindRecording(database, recording.Id)) << series;
        EXPECT_TRUE(ListRecordings(database).empty()) << series;
    }
}

}  // namespace
