// Every query that list, add, remove, a guide import, the page and the runner's store
// functions run is served by an index: none reads a whole large table or sorts in a
// temporary b-tree, and only list reads every recording. The queries are caught as
// SQLite runs them, then explained.
#include <gtest/gtest.h>

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "BuiltTexts.h"
#include "scheduler/store/ChannelStore.h"
#include "scheduler/commands/Commands.h"
#include "scheduler/planning/Conflicts.h"
#include "scheduler/store/GuideStore.h"
#include "scheduler/store/RecordingStore.h"
#include "scheduler/store/ScheduleDatabase.h"
#include "scheduler/web/WebQueries.h"
#include "tests/unit/scheduler/TestTimes.h"
#include "tests/unit/TemporaryFolder.h"

using namespace schedule;

namespace {

int Remember(unsigned, void* context, void* statement, void*) {
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    if (sql) static_cast<std::set<std::string>*>(context)->insert(sql);
    return 0;
}

bool IsQuery(const std::string& sql) {
    for (const char* verb : {"SELECT", "INSERT", "UPDATE", "DELETE", "WITH"})
        if (sql.starts_with(verb)) return true;
    return false;
}

class QueryPlans : public testing::Test {
protected:
    TemporaryFolder folder;
    SQLite::Database database = OpenScheduleDatabase(folder / "schedule.db");
    std::set<std::string> ran;
    enum class Listing { Allowed, Refused };

    void SetUp() override {
        std::vector<ChannelEntry> channels;
        for (int i = 0; i < 20; ++i)
            channels.push_back({"Chaîne " + std::to_string(i), "c" + std::to_string(i), "", "", "http://127.0.0.1/" + std::to_string(i)});
        ImportChannels(database, channels);
        // A guide a week long from now on, and recordings done and to come.
        const int64_t now = ToUnix(Now()) / 3600 * 3600;
        std::string guide = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><tv>";
        for (int i = 0; i < 20; ++i) guide += "<channel id=\"c" + std::to_string(i) + "\"><display-name>x</display-name></channel>";
        for (int hour = 0; hour < 24 * 7; ++hour)
            for (int i = 0; i < 20; ++i)
                guide += "<programme start=\"" + FormatLocalPattern(FromUnix(now + hour * 3600), "%Y%m%d%H%M%S %z") +
                         "\" stop=\"" + FormatLocalPattern(FromUnix(now + hour * 3600 + 3600), "%Y%m%d%H%M%S %z") +
                         "\" channel=\"c" + std::to_string(i) + "\"><title>Titre " + std::to_string((hour + i) % 50) +
                         "</title></programme>";
        ImportGuide(database, folder.Write("guide.xml", guide + "</tv>"));
        SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
        RecordingWriter writer(database);
        for (int i = 0; i < 3000; ++i) {
            RecordingPlan plan;
            plan.ChannelId = 1 + i % 20;
            plan.Title = "r" + std::to_string(i);
            plan.Start = FromUnix(now + (i - 2000) * 600);
            plan.Stop = plan.Start + std::chrono::minutes(30);
            plan.File = folder / ("r" + std::to_string(i) + ".ts");
            writer.Insert(plan);
        }
        database.exec("UPDATE recordings SET state = 'done' WHERE start < unixepoch()");
        transaction.commit();
        sqlite3_trace_v2(database.getHandle(), SQLITE_TRACE_STMT, Remember, &ran);
    }

    // An add of one recording by channel and times, or of a guide title (`every` of each airing).
    AddRequest ByTimes() const {
        AddRequest single;
        single.Channel = "chaîne 3";
        single.Start = "+2h";
        single.Duration = "30m";
        single.Profile = "";
        single.Folder = folder.Path();
        return single;
    }
    AddRequest ByTitle(const std::string& title, bool every) const {
        AddRequest byTitle;
        byTitle.GuideTitle = title;
        byTitle.Every = every;
        byTitle.Profile = "";
        byTitle.Folder = folder.Path();
        return byTitle;
    }

    // Stops catching queries and explains each caught.
    void ExpectEachRanQueryCheap(Listing listing) {
        sqlite3_trace_v2(database.getHandle(), 0, nullptr, nullptr);
        size_t explained = 0;
        for (const std::string& sql : ran) {
            if (!IsQuery(sql)) continue;
            ++explained;
            EXPECT_EQ(CostlySteps(sql, listing), std::vector<std::string>{}) << sql;
        }
        EXPECT_GT(explained, 10u);
    }

    std::vector<std::string> PartialIndexes() {
        std::vector<std::string> names;
        SQLite::Statement query(database, "SELECT name FROM sqlite_master WHERE type = 'index' AND sql LIKE '%) WHERE %'");
        while (query.executeStep()) names.push_back(query.getColumn("name").getString());
        return names;
    }

    // The plan's lines that read a large table whole or sort apart; reading every
    // recording in the window's order is list's job, and allowed for it alone.
    std::vector<std::string> CostlySteps(const std::string& sql, Listing listing) {
        std::vector<std::string> costly;
        const std::vector<std::string> partial = PartialIndexes();
        SQLite::Statement explain(database, "EXPLAIN QUERY PLAN " + sql);
        while (explain.executeStep()) {
            const std::string detail = explain.getColumn("detail").getString();
            std::istringstream words(detail);
            std::string verb, table;
            words >> verb >> table;
            const bool largeTable = std::set<std::string>{"recordings", "r", "programmes", "p"}.count(table) > 0;
            const bool listedInOrder = listing == Listing::Allowed &&
                                       detail.find("USING INDEX recordings_by_window") != std::string::npos;
            // A partial index holds only the few rows its condition keeps.
            const bool partialIndex = std::any_of(partial.begin(), partial.end(), [&detail](const std::string& name) {
                return detail.ends_with("USING INDEX " + name) || detail.find("USING INDEX " + name + " ") != std::string::npos;
            });
            // Sorting the right part of an order sorts only the few rows that share its left part.
            const bool wholeSort = detail.find("TEMP B-TREE") != std::string::npos && detail.find("RIGHT PART") == std::string::npos;
            if ((detail.starts_with("SCAN") && largeTable && !listedInOrder && !partialIndex) || wholeSort)
                costly.push_back(detail);
        }
        return costly;
    }
};

TEST_F(QueryPlans, ListAddAndTheRunnersQueriesUseIndexes) {
    std::ostringstream out, warnings;
    const auto environment = [](const char*) -> const char* { return nullptr; };
    ListCommand(database, EnglishTexts(), out);
    AddCommand(database, ByTimes(), environment, EnglishTexts(), out, warnings);
    AddRequest rule = ByTitle("Titre 7", true);
    AddCommand(database, rule, environment, EnglishTexts(), out, warnings);
    // The same title again changes the rule there and plans its recordings to come again.
    rule.Replace = true;
    AddCommand(database, rule, environment, EnglishTexts(), out, warnings);
    const std::vector<Recording> pending = PendingRecordings(database);
    ASSERT_FALSE(pending.empty());
    FindRecording(database, pending.front().Id);
    RecordingsThatGiveWay(database, Now());
    ClaimLaunch(database, pending.front(), {"launch-1", pending.front().Stop, "log", pending.front().File, ""});
    RecordProcess(database, pending.front().Id, "launch-1", {1, 2});
    Outcome done;
    done.State = RecordingState::Done;
    done.Size = 10;
    MarkEnded(database, pending.front().Id, std::string("launch-1"), done);
    RemoveRecording(database, pending.back().Id);
    ExpectEachRanQueryCheap(Listing::Allowed);
}

// What these answer is a few rows: none of their queries reads the history, not even in order.
TEST_F(QueryPlans, AddRemoveAGuideDayASearchARecordingsPageAndAGuideImportReadOnlyWhatTheyAnswer) {
    std::ostringstream out, warnings;
    const auto environment = [](const char*) -> const char* { return nullptr; };
    AddCommand(database, ByTimes(), environment, EnglishTexts(), out, warnings);
    AddCommand(database, ByTitle("Titre 9", false), environment, EnglishTexts(), out, warnings);
    AddCommand(database, ByTitle("Titre 7", true), environment, EnglishTexts(), out, warnings);
    // The recording to remove is found outside what is explained: list's own query finds it.
    sqlite3_trace_v2(database.getHandle(), 0, nullptr, nullptr);
    const std::vector<Recording> pending = PendingRecordings(database);
    ASSERT_FALSE(pending.empty());
    sqlite3_trace_v2(database.getHandle(), SQLITE_TRACE_STMT, Remember, &ran);
    RemoveCommand(database, pending.back().Id, false, EnglishTexts(), out);
    const TimePoint now = Now();
    const nlohmann::json day = web::GuideBetween(database, now - std::chrono::hours(2), now + std::chrono::hours(22), now);
    ASSERT_FALSE(day["channels"].empty());
    EXPECT_FALSE(web::SearchProgrammes(database, "titre 7", now).empty());
    EXPECT_TRUE(web::SearchProgrammes(database, "nowhere to be found", now).empty());
    web::SizeSamples samples;
    const nlohmann::json firstPage = web::RecordingsList(database, samples, EnglishTexts(), now);
    ASSERT_FALSE(firstPage["more"].is_null());
    web::RecordingsAsked nextPage;
    nextPage.FinishedBefore = ListPosition{FromUnix(firstPage["more"]["start"].get<int64_t>()), firstPage["more"]["id"].get<int64_t>()};
    web::RecordingsList(database, samples, EnglishTexts(), now, nextPage);
    web::RecordingsAsked refresh;
    refresh.ChangedSince = now - std::chrono::minutes(1);
    web::RecordingsList(database, samples, EnglishTexts(), now, refresh);
    ImportGuideCommand(database, folder / "guide.xml", EnglishTexts(), out, {});
    ExpectEachRanQueryCheap(Listing::Refused);
}

}  // namespace
