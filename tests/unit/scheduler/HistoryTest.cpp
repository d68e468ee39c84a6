// The history: what a recording became is kept after it is deleted; rules for new episodes
// only read it, unless an entry is forgotten; an episode that ended failed or partial is
// planned again on its next airing, a repeat too.
#include <gtest/gtest.h>

#include <SQLiteCpp/Transaction.h>

#include "BuiltTexts.h"
#include "scheduler/store/ChannelStore.h"
#include "scheduler/store/GuideStore.h"
#include "scheduler/store/HistoryStore.h"
#include "scheduler/store/RecordingStore.h"
#include "scheduler/store/ScheduleDatabase.h"
#include "scheduler/store/SeriesStore.h"
#include "scheduler/usecases/Deletion.h"
#include "scheduler/usecases/Forget.h"
#include "scheduler/usecases/Keeping.h"
#include "scheduler/usecases/Refusal.h"
#include "tests/unit/scheduler/TestTimes.h"
#include "tests/unit/TemporaryFolder.h"

using namespace schedule;
using namespace std::chrono;

namespace {

// Noon on the 25th, before both airings, so both are still to come when a rule is expanded.
const TimePoint kNow = Utc(2026, 12, 25, 12, 0);

class History : public testing::Test {
protected:
    // Members are built in order: the UTC zone, then the folder, then the database inside it,
    // which needs the folder made.
    const ScopedTimeZone utc{"UTC0"};
    TemporaryFolder folder;
    SQLite::Database database = OpenScheduleDatabase(folder / "schedule.db");

    // Episode S01E01 of "Doc" airs on the 25th, then again on the 27th as a repeat.
    void SetUp() override {
        // The channel's guide id matches the guide's channel "arte.de", so the imported airings
        // belong to it.
        ImportChannels(database, {{"Arte", "arte.de", "", "", "http://127.0.0.1/arte.ts"}});
        ImportGuide(database,
                    folder.Write("guide.xml",
                                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><tv>"
                                 "<channel id=\"arte.de\"><display-name>Arte</display-name></channel>"
                                 "<programme start=\"20261225200000\" stop=\"20261225210000\" channel=\"arte.de\">"
                                 "<title>Doc</title><sub-title>Les rois</sub-title>"
                                 "<episode-num system=\"onscreen\">S01E01</episode-num></programme>"
                                 "<programme start=\"20261227200000\" stop=\"20261227210000\" channel=\"arte.de\">"
                                 "<title>Doc</title><episode-num system=\"onscreen\">S01E01</episode-num>"
                                 "<previously-shown/></programme></tv>"));
    }

    // The rule for new episodes of Doc; the recording of its first airing.
    int64_t RecordNewEpisodes(bool repeatMarked = true) {
        // Clearing the mark makes the second airing look like a first showing; one recording must
        // still be planned, as both airings carry the same episode number.
        if (!repeatMarked) database.exec("UPDATE programmes SET previously_shown = 0");
        SeriesRule rule{"doc", std::nullopt, "", "", minutes(0), minutes(0), folder.Path(), "%title% %d", "ts"};
        rule.NewOnly = true;
        // The rule is inserted and expanded in one immediate transaction, committed before the new
        // recording's id is returned.
        SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
        InsertSeries(database, rule);
        const std::vector<int64_t> added = ExpandSeries(database, kNow);
        transaction.commit();
        EXPECT_EQ(added.size(), 1u) << "the second airing is the same episode";
        return added.at(0);
    }

    // Ends the recording in the given state, as though 1000 milliseconds had been recorded.
    void End(int64_t id, RecordingState state) {
        Outcome outcome;
        outcome.State = state;
        outcome.RecordedMs = 1000;
        MarkEnded(database, id, std::nullopt, outcome);
    }

    // Lists each recording still Scheduled as its day of the month and its rendered reason; a
    // first airing planned by the rule renders no reason, which gives "25 ".
    std::vector<std::string> PlannedStarts() {
        std::vector<std::string> starts;
        for (const Recording& recording : ListRecordings(database))
            if (recording.State == RecordingState::Scheduled)
                starts.push_back(FormatLocalPattern(recording.Start, "%d") + " " +
                                 EnglishTexts().Render(recording.PlannedWhy));
        return starts;
    }

    std::vector<int64_t> PlanAgain() {
        SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
        const std::vector<int64_t> added = ExpandSeries(database, kNow);
        transaction.commit();
        return added;
    }
};

TEST_F(History, ADeletedRecordingStaysInTheHistoryWithWhenAndWhy) {
    const int64_t id = RecordNewEpisodes();
    End(id, RecordingState::Done);
    const std::string file = FindRecording(database, id)->File;
    // The rule's folder is the test folder, so writing the recording's file name there makes the
    // file that DeleteRecording must remove.
    folder.Write(std::filesystem::path(file).filename().string(), "recorded");
    const Deletion deletion = DeleteRecording(database, id, DeletedByYou(), kNow);
    EXPECT_EQ(deletion.FilesDeleted, std::vector<std::string>{file});
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(FindRecording(database, id));
    std::vector<HistoryEntry> entries;
    ForEachHistoryEntry(database, [&entries](const HistoryEntry& entry) { entries.push_back(entry); });
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].RecordingId, id);
    EXPECT_EQ(entries[0].State, RecordingState::Done);
    EXPECT_EQ(entries[0].SubTitle, "Les rois");
    EXPECT_EQ(entries[0].EpisodeLabel, "S01E01");
    EXPECT_EQ(entries[0].DeletedAt, kNow);
    EXPECT_EQ(entries[0].DeletedWhy, DeletedByYou());
}

// A recording still Scheduled is refused with WrongState and stays in the store.
TEST_F(History, OnlyAFinishedRecordingIsDeleted) {
    const int64_t id = RecordNewEpisodes();
    try {
        DeleteRecording(database, id, DeletedByYou(), kNow);
        FAIL() << "a recording to come was deleted";
    } catch (const Refusal& refusal) {
        EXPECT_EQ(refusal.Kind, RefusalKind::WrongState);
    }
    EXPECT_TRUE(FindRecording(database, id));
}

TEST_F(History, DeleteLeavesALinkAndAFilePutAtTheNameSince) {
    // At the recording's path lies either a link or a regular file whose recorded device and
    // inode, set here to 1 and 1, no longer match; either way the file is left, with a reason that
    // tells which case it was.
    for (const bool link : {true, false}) {
        const int64_t id = RecordNewEpisodes(false);
        End(id, RecordingState::Done);
        const std::string file = FindRecording(database, id)->File;
        const std::string other = folder.Write("other.ts", "not the recording's");
        if (link) {
            std::filesystem::create_symlink(other, file);
        } else {
            folder.Write(std::filesystem::path(file).filename().string(), "recorded");
            database.exec("UPDATE recordings SET file_device = 1, file_inode = 1 WHERE id = " + std::to_string(id));
        }
        const Deletion deletion = DeleteRecording(database, id, DeletedByYou(), kNow);
        EXPECT_TRUE(deletion.FilesDeleted.empty()) << link;
        ASSERT_EQ(deletion.FilesLeft.size(), 1u) << link;
        EXPECT_EQ(deletion.FilesLeft[0].second.Code, link ? "deleted.left-not-plain" : "deleted.left-replaced");
        EXPECT_TRUE(std::filesystem::exists(other));
        // symlink_status checks the link itself, not the file it points at.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(file)));
        // Clearing the file, the rules and the history lets the next pass plan the same episode
        // afresh.
        std::filesystem::remove(file);
        database.exec("DELETE FROM series; DELETE FROM history");
    }
}

TEST_F(History, NewEpisodesOnlyNeverRecordAgainWhatTheHistoryRecordedWholeUnlessForgotten) {
    const int64_t id = RecordNewEpisodes(false);
    End(id, RecordingState::Done);
    DeleteRecording(database, id, DeletedByYou(), kNow);
    // The episode was recorded whole, so both airings are skipped with the history as their
    // reason, the repeat included.
    EXPECT_TRUE(PlanAgain().empty()) << "the episode recorded whole is in the history";
    std::vector<std::string> reasons;
    for (const SkippedAiring& skipped : SkippedAirings(database, kNow)) reasons.push_back(skipped.Reason.Code);
    EXPECT_EQ(reasons, (std::vector<std::string>{"skipped.in-history", "skipped.in-history"}));

    std::optional<int64_t> entry;
    ForEachHistoryEntry(database, [&entry](const HistoryEntry& found) { entry = found.Id; });
    // Forgetting the only entry plans the episode's next airing at once, the one on the 25th, with
    // no reason shown.
    const Forgotten forgotten = ForgetEpisode(database, *entry, kNow);
    EXPECT_EQ(forgotten.Planned.size(), 1u) << "forgotten, its next airing is planned at once";
    EXPECT_EQ(PlannedStarts(), std::vector<std::string>{"25 "});
}

// The state the first airing's recording ends in, and the recordings then expected to be still
// scheduled.
struct EndCase {
    RecordingState Ended;
    std::vector<std::string> Planned;  // day and why of the recordings to come
};

class RecordAgain : public History, public testing::WithParamInterface<EndCase> {};

TEST_P(RecordAgain, AnEpisodeThatFailedIsPlannedOnItsNextAiringARepeatToo) {
    const int64_t id = RecordNewEpisodes();
    End(id, GetParam().Ended);
    // As the runner does once a recording ends, not at the next guide import.
    const Upkeep upkeep = KeepTidy(database, kNow, {}, FromUnix(0));
    EXPECT_EQ(upkeep.PlannedAgain.size(), GetParam().Planned.size());
    EXPECT_EQ(PlannedStarts(), GetParam().Planned);
}

INSTANTIATE_TEST_SUITE_P(Ends, RecordAgain,
                         testing::Values(EndCase{RecordingState::Failed, {"27 recorded again: #1 of this episode ended failed"}},
                                         EndCase{RecordingState::Partial, {"27 recorded again: #1 of this episode ended partial"}},
                                         EndCase{RecordingState::Done, {}}));

}  // namespace
