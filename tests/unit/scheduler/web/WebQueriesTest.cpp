// The page's queries on a small schedule: what the guide marks, what a search finds,
// and what a click on Record plans.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "../BuiltTexts.h"
#include "scheduler/store/ChannelStore.h"
#include "recorder/console/ConsoleSummary.h"
#include "scheduler/store/GuideStore.h"
#include "scheduler/runner/RecordingOutcome.h"
#include "scheduler/store/RecordingStore.h"
#include "scheduler/store/ScheduleDatabase.h"
#include "scheduler/store/Settings.h"
#include "scheduler/store/ValueChecks.h"
#include "tests/unit/ScopedTimeZone.h"
#include "scheduler/web/WebQueries.h"
#include "tests/unit/TemporaryFolder.h"

using namespace schedule;
using namespace schedule::web;
using nlohmann::json;

namespace {

// An environment lookup that finds nothing, passed where the queries ask for one, so no variable
// set on the test machine changes a plan.
const char* NoEnvironment(const char*) { return nullptr; }

// The status a request is refused with; 0 when it is not refused.
int RefusalStatus(const std::function<void()>& request) {
    // Maps each kind of refusal to an HTTP status: a RequestError carries its own status, a
    // Refusal is translated by its kind, and a ValueError counts as 400.
    try {
        request();
    } catch (const RequestError& error) {
        return error.Status;
    } catch (const Refusal& error) {
        return StatusOfRefusal(error.Kind);
    } catch (const ValueError&) {
        return 400;  // as the server answers a value refused (PageServerTest)
    }
    return 0;
}

// XMLTV times are written as local time in fourteen digits, then a space and the numeric offset
// such as +0100, so the guide reads back the same instant.
std::string XmltvTime(TimePoint time) { return FormatLocalPattern(time, "%Y%m%d%H%M%S %z"); }

// Each test gets a fresh database in its own temporary folder, with two channels and a small guide
// laid out around the current time.
class WebQueriesTest : public testing::Test {
protected:
    TemporaryFolder folder;
    SQLite::Database database = OpenScheduleDatabase(folder / "schedule.db");
    // now is taken once when the fixture is built; every programme and every query is placed
    // relative to it, so results do not drift while a test runs.
    TimePoint now = Now();
    SizeSamples samples;

    void SetUp() override {
        // Planned recording files go into the temporary folder.
        WriteSetting(database, "folder", folder.Path());
        ImportChannels(database, {{"Télé Ça Va", "tcv.test", "", "", "http://127.0.0.1:9/a.ts"},
                                  {"Arte", "arte.test", "", "", "http://127.0.0.1:9/b.ts"}});
        std::string guide = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><tv>"
                            "<channel id=\"tcv.test\"><display-name>TCV</display-name></channel>"
                            "<channel id=\"arte.test\"><display-name>Arte</display-name></channel>";
        // Each programme lasts one hour from now plus startHours; more is inserted inside the
        // programme element, here only for an episode number.
        auto programme = [&](const char* channel, int startHours, const char* title, const char* description,
                             const char* more = "") {
            guide += std::string("<programme channel=\"") + channel + "\" start=\"" +
                     XmltvTime(now + std::chrono::hours(startHours)) + "\" stop=\"" +
                     XmltvTime(now + std::chrono::hours(startHours + 1)) + "\"><title>" + title + "</title><desc>" +
                     description + "</desc>" + more + "</programme>";
        };
        // Météo airs at one and three hours with the same title and description, which the
        // new-episodes mode treats as one episode aired twice.
        programme("tcv.test", 1, "Météo des neiges", "Les stations");
        programme("tcv.test", 3, "Météo des neiges", "Les stations");
        programme("arte.test", 1, "Karambolage", "Un magazine sur la FRANCE et l'Allemagne");
        // Vieux film started three hours ago and ended two hours ago, so searches for programmes
        // to come skip it.
        programme("arte.test", -3, "Vieux film", "Déjà passé");
        // xmltv_ns counts from zero, so 1.13. is season 2, episode 14, read back below as S02E14.
        programme("arte.test", 5, "Le Dessous des cartes", "Géopolitique",
                   "<episode-num system=\"xmltv_ns\">1.13.</episode-num>");
        ImportGuide(database, folder.Write("guide.xml", guide + "</tv>"));
    }

    // Takes the earliest matching programme still to come; at(0) throws when the search finds
    // none.
    int64_t ProgrammeId(const std::string& title) {
        return SearchProgrammes(database, title, now).at(0)["id"].get<int64_t>();
    }
};

}  // namespace

TEST_F(WebQueriesTest, SearchIgnoresAccentsAndCaseInTitlesAndDescriptionsOfProgrammesToCome) {
    // Each case holds the search text, the titles expected in order, and the limit on answers, 200
    // unless given.
    struct Case {
        const char* text;
        std::vector<std::string> titles;
        size_t limit = 200;
    };
    const Case cases[] = {
        {"meteo", {"Météo des neiges", "Météo des neiges"}},
        {"MÉTÉO DES", {"Météo des neiges", "Météo des neiges"}},
        {"france", {"Karambolage"}},
        {"deja passe", {}},
        {"", {}},
        // The earliest starts are those kept, in the order of their start.
        {"e", {"Météo des neiges", "Karambolage"}, 2},
        {"e", {"Météo des neiges", "Karambolage", "Météo des neiges"}, 3},
    };
    // With e and a limit of 2, only the two programmes at one hour are kept; a limit of 3 adds the
    // Météo at three hours, and Le Dessous des cartes at five hours still falls outside.
    for (const Case& c : cases) {
        std::vector<std::string> titles;
        for (const json& programme : SearchProgrammes(database, c.text, now, c.limit)) titles.push_back(programme["title"]);
        EXPECT_EQ(titles, c.titles) << c.text;
    }
}

TEST_F(WebQueriesTest, RecordPlansOnceAndRefusesTheSameAiringTwice) {
    const int64_t programme = ProgrammeId("Karambolage");
    // The third field is the pre margin, read back below as pre 2; the fields left unset take the
    // settings' defaults.
    const json added = RecordProgramme(database, {programme, RecordMode::Once, 2, std::nullopt, std::nullopt},
                                       "", NoEnvironment, now);
    ASSERT_EQ(added["added"].size(), 1u);
    // Planning the same airing again with mode Once is refused with 409, and no second entry
    // appears.
    EXPECT_EQ(RefusalStatus([&] { RecordProgramme(database, {programme, RecordMode::Once, {}, {}, {}}, "", NoEnvironment, now); }),
              409)
        << "the same airing was planned twice";
    const json recordings = RecordingsList(database, samples, EnglishTexts(), now)["recordings"];
    ASSERT_EQ(recordings.size(), 1u);
    EXPECT_EQ(recordings[0]["pre"], 2);
    EXPECT_EQ(recordings[0]["profile"], "Copie TS") << "the default profile of the settings";
    EXPECT_EQ(recordings[0]["state"], "scheduled");

    // A window of six hours on either side of now takes in every programme of the fixture, even
    // the one already over.
    const json guide = GuideBetween(database, now - std::chrono::hours(6), now + std::chrono::hours(6), now);
    std::vector<std::string> planned;
    // Only a programme with a planned recording carries a recording key; its state is dumped as
    // JSON, so the quotes show it is a name string and not a number.
    for (const json& channel : guide["channels"])
        for (const json& item : channel["programmes"])
            if (item.contains("recording")) planned.push_back(item["title"].get<std::string>() + " " + item["state"].dump());
    EXPECT_EQ(planned, std::vector<std::string>{"Karambolage \"scheduled\""}) << "the state by its name, as the list gives it";
}

TEST_F(WebQueriesTest, AGuideDayHoldsWhatOverlapsItEachChannelInTheOrderOfTheStarts) {
    // A long programme with a short one inside it: the short one ends first, yet comes second.
    auto programme = [&](int startMinutes, int stopMinutes, const char* title) {
        return std::string("<programme channel=\"tcv.test\" start=\"") + XmltvTime(now + std::chrono::minutes(startMinutes)) +
               "\" stop=\"" + XmltvTime(now + std::chrono::minutes(stopMinutes)) + "\"><title>" + title + "</title></programme>";
    };
    // On TCV: Avant runs from 400 to 450 minutes, Long from 420 to 720, Court from 480 to 540 and
    // Après from 570 to 600.
    ImportGuide(database, folder.Write("more.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><tv>" +
                                                       programme(400, 450, "Avant") + programme(420, 720, "Long") +
                                                       programme(480, 540, "Court") + programme(570, 600, "Après") + "</tv>"));
    // The window runs from 450 to 570 minutes. Avant ends exactly at its start and Après starts
    // exactly at its end, so neither overlaps. Long and Court do, and they come in the order of
    // their starts.
    const json day = GuideBetween(database, now + std::chrono::minutes(450), now + std::chrono::minutes(570), now);
    std::map<std::string, std::vector<std::string>> titles;
    for (const json& channel : day["channels"])
        for (const json& item : channel["programmes"]) titles[channel["name"]].push_back(item["title"]);
    EXPECT_EQ(titles["Télé Ça Va"], (std::vector<std::string>{"Long", "Court"}));
    // Arte's last programme starts at 300 minutes and ends at 360, so nothing of Arte overlaps the
    // window.
    EXPECT_EQ(titles["Arte"], std::vector<std::string>{});
}

TEST_F(WebQueriesTest, RecordingsComeInPagesAndARefreshHoldsOnlyWhatIsPendingOrEndedSince) {
    // Five finished an hour apart, the latest ended a minute ago; one to come; one cancelled alone.
    {
        RecordingWriter writer(database);
        // Recordings at 5 to 1 hours ago will be finished, the one at -2 starts in two hours, and
        // the one at 7 will be cancelled.
        for (int hoursAgo : {5, 4, 3, 2, 1, -2, 7}) {
            RecordingPlan plan;
            plan.ChannelId = 1;
            plan.Title = std::to_string(hoursAgo);
            plan.Start = now - std::chrono::hours(hoursAgo);
            plan.Stop = plan.Start + std::chrono::minutes(30);
            plan.File = folder / (plan.Title + ".ts");
            writer.Insert(plan);
        }
        // unixepoch() is SQLite's current time. Every recording that has started becomes done,
        // with its end time set to its stop; recording 1 then gets an end one minute ago, newer
        // than the others.
        database.exec("UPDATE recordings SET state = 'done', ended_at = stop WHERE start < unixepoch()");
        database.exec("UPDATE recordings SET state = 'cancelled' WHERE title = '7'");
        database.exec("UPDATE recordings SET ended_at = unixepoch() - 60 WHERE title = '1'");
    }
    const auto titles = [](const json& answer) {
        std::vector<std::string> listed;
        for (const json& recording : answer["recordings"]) listed.push_back(recording["title"]);
        return listed;
    };
    RecordingsAsked asked;
    asked.PageSize = 2;
    json answer = RecordingsList(database, samples, EnglishTexts(), now, asked);
    // With a page size of 2, the first answer holds the recording still to come, plus the two
    // latest finished ones; the cancelled one is never listed.
    EXPECT_EQ(titles(answer), (std::vector<std::string>{"-2", "1", "2"}));
    std::vector<std::string> finished;
    // more holds the start and id of the last finished entry listed; passing it back as
    // FinishedBefore gives the next page, and more is null once none remain.
    while (!answer["more"].is_null()) {
        asked.FinishedBefore = ListPosition{FromUnix(answer["more"]["start"].get<int64_t>()), answer["more"]["id"].get<int64_t>()};
        answer = RecordingsList(database, samples, EnglishTexts(), now, asked);
        for (const std::string& title : titles(answer)) finished.push_back(title);
    }
    EXPECT_EQ(finished, (std::vector<std::string>{"3", "4", "5"}));

    RecordingsAsked refresh;
    // Only what changed in the last five minutes is asked: the recording to come, and recording 1,
    // ended a minute ago; 2 to 5 ended an hour or more earlier.
    refresh.ChangedSince = now - std::chrono::minutes(5);
    EXPECT_EQ(titles(RecordingsList(database, samples, EnglishTexts(), now, refresh)), (std::vector<std::string>{"-2", "1"}));
}

TEST_F(WebQueriesTest, ARecordingPlannedFromThePageKeepsItsEpisode) {
    const json added = RecordProgramme(database, {ProgrammeId("Dessous des cartes"), RecordMode::Once, {}, {}, {}},
                                       "", NoEnvironment, now);
    ASSERT_EQ(added["added"].size(), 1u);
    const json recordings = RecordingsList(database, samples, EnglishTexts(), now)["recordings"];
    ASSERT_EQ(recordings.size(), 1u);
    EXPECT_EQ(recordings[0]["episode"], "S02E14");
}

TEST_F(WebQueriesTest, NewEpisodesOnlyRecordsTheSameEpisodeOnce) {
    // Both airings describe the same episode: the second is a repeat.
    const json added = RecordProgramme(database, {ProgrammeId("Météo des neiges"), RecordMode::NewEpisodes, {}, {}, {}},
                                       "", NoEnvironment, now);
    // Only one of the two Météo airings is planned, since the second repeats the same episode.
    EXPECT_EQ(added["added"].size(), 1u);
    const json rules = RulesList(database, now);
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0]["newOnly"], true);
}

TEST_F(WebQueriesTest, RecordEveryAiringMakesARuleWithItsNextAirings) {
    const json added = RecordProgramme(database, {ProgrammeId("Météo des neiges"), RecordMode::Every, {}, {}, {}},
                                       "", NoEnvironment, now);
    // Every mode plans both airings to come, at one and three hours, under one rule.
    EXPECT_EQ(added["added"].size(), 2u);
    const json rules = RulesList(database, now);
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0]["title"], "Météo des neiges");
    EXPECT_EQ(rules[0]["channel"], "Télé Ça Va");
    EXPECT_EQ(rules[0]["next"].size(), 2u);

    RemoveRule(database, rules[0]["id"]);
    EXPECT_TRUE(RulesList(database, now).empty());
    EXPECT_TRUE(RecordingsList(database, samples, EnglishTexts(), now)["recordings"].empty())
        << "the rule's recordings to come go with it";
}

TEST_F(WebQueriesTest, ARuleChangeReachesItsRecordingsToComeButNotAFinishedOne) {
    // Both Météo airings are planned under one rule, with pre and post margins of 2.
    RecordProgramme(database, {ProgrammeId("Météo des neiges"), RecordMode::Every, 2, 2, {}}, "", NoEnvironment, now);
    const int64_t rule = RulesList(database, now)[0]["id"];
    json recordings = RecordingsList(database, samples, EnglishTexts(), now)["recordings"];
    ASSERT_EQ(recordings.size(), 2u);
    // The first entry is the earlier airing; marking it failed makes it an ended recording that a
    // rule change must leave alone.
    const int64_t failed = recordings[0]["id"], toCome = recordings[1]["id"];
    database.exec("UPDATE recordings SET state = 'failed' WHERE id = " + std::to_string(failed));
    // The page lists those to come before the finished ones: each is found by its id.
    const auto listed = [&](int64_t id) {
        const json answer = RecordingsList(database, samples, EnglishTexts(), now);
        for (const json& recording : answer["recordings"])
            if (recording["id"] == id) return recording;
        return json();
    };

    // Sets pre 7, post 3 and profile Copie TS, leaving the fourth field unset.
    ChangeRule(database, rule, {7, 3, std::string("Copie TS"), std::nullopt}, "", NoEnvironment, now);
    EXPECT_EQ(RulesList(database, now)[0]["pre"], 7);
    ASSERT_EQ(RecordingsList(database, samples, EnglishTexts(), now)["recordings"].size(), 2u);
    EXPECT_EQ(listed(failed)["pre"], 2) << "ended: as it was";
    EXPECT_EQ(listed(toCome)["pre"], 7);
    EXPECT_EQ(listed(toCome)["post"], 3);

    struct Refused {
        int64_t id;
        RuleChange change;
        int status;
    };
    // A negative pre margin is refused with 400, and an id past the only rule is refused with 404.
    const Refused refused[] = {{rule, {-1, {}, {}, {}}, 400}, {rule + 1, {1, {}, {}, {}}, 404}};
    for (const Refused& c : refused)
        EXPECT_EQ(RefusalStatus([&] { ChangeRule(database, c.id, c.change, "", NoEnvironment, now); }), c.status)
            << "rule " << c.id;
    // After both refusals, the recording to come still has pre 7, so a refused change writes
    // nothing.
    EXPECT_EQ(listed(toCome)["pre"], 7);
}

TEST_F(WebQueriesTest, SettingsArePageAndCommandsAlike) {
    // Both settings change in one call, as the commands would set them.
    ChangeSettings(database, {{"max-parallel", "3"}, {"default-post", "5"}});
    EXPECT_EQ(ReadSetting(database, "max-parallel"), "3");
    EXPECT_EQ(RefusalStatus([&] { ChangeSettings(database, {{"max-parallel", "zero"}}); }), 400);
    EXPECT_EQ(RefusalStatus([&] { ChangeSettings(database, {{"no-such-setting", "1"}}); }), 400);
    // The refused value and the unknown name both left max-parallel at 3, so a refused call writes
    // none of its changes.
    EXPECT_EQ(ReadSetting(database, "max-parallel"), "3");
    for (const json& setting : SettingsList(database, EnglishTexts()))
        EXPECT_EQ(setting["value"], ReadSetting(database, setting["name"].get<std::string>()));
}

// "Stop now" asks the runner to end a running recording and keep it; nothing else stops.
// The page plans through the same rules as add: what the recorder would refuse at air
// time is refused now, and nothing is kept.
TEST_F(WebQueriesTest, ARecordingTheRecorderWouldRefuseIsRefusedAndNotKept) {
    // The folder's name holds double quotes, so the file path of any plan made now contains them.
    WriteSetting(database, "folder", folder / "say \"hi\"");
    EXPECT_EQ(RefusalStatus([&] {
                  RecordProgramme(database, {ProgrammeId("Karambolage"), RecordMode::Once, 0, 0, std::nullopt}, "",
                                  NoEnvironment, now);
              }),
              400);
    // The refused plan leaves no recording behind.
    EXPECT_TRUE(ListRecordings(database).empty());
}

TEST_F(WebQueriesTest, StopNowAsksTheRunnerToEndARunningRecordingAndKeepsTheEntry) {
    RecordProgramme(database, {ProgrammeId("Karambolage"), RecordMode::Once, 0, 0, std::nullopt}, "", NoEnvironment, now);
    const Recording recording = ListRecordings(database).at(0);
    // A recording still to come is refused with 409, and an unknown id with 404.
    EXPECT_EQ(RefusalStatus([&] { StopRecordingById(database, recording.Id); }), 409) << "still to come";
    EXPECT_EQ(RefusalStatus([&] { StopRecordingById(database, recording.Id + 1); }), 404);
    // ClaimLaunch marks the recording running under the token, so a stop may now be asked.
    ASSERT_TRUE(ClaimLaunch(database, recording, {"token", recording.WindowStop(), folder / "log", recording.File, ""}));
    EXPECT_FALSE(FindRecording(database, recording.Id)->StopRequested);
    // Stopping only sets StopRequested on the entry; it stays running until the runner ends it.
    StopRecordingById(database, recording.Id);
    const std::optional<Recording> asked = FindRecording(database, recording.Id);
    ASSERT_TRUE(asked);
    EXPECT_TRUE(asked->StopRequested);
    EXPECT_EQ(StateName(asked->State), StateName(RecordingState::Running)) << "the runner ends it, not the request";
}

TEST_F(WebQueriesTest, ARunningRecordingsEndMovesButNotItsStartAndAFinishedOneStaysAsItIs) {
    RecordProgramme(database, {ProgrammeId("Karambolage"), RecordMode::Once, 0, 0, std::nullopt}, "", NoEnvironment, now);
    const Recording recording = ListRecordings(database).at(0);
    // A log holding the launch mark and one input-restart line, from which the list counts one
    // restart.
    const std::string log = folder.Write("recording.log", std::string(kLaunchMark) + "1\n" +
                                                              InputRestartLine("20:00:31") + "\n");
    // The claim's last field holds a space warning, which the list then shows on the entry.
    ASSERT_TRUE(ClaimLaunch(database, recording, {"token", recording.WindowStop(), log, recording.File,
                                                  Verbatim("only 1 MiB free in /v at the start, less than the 1 GiB kept")}));

    // A stop ten minutes earlier than the planned one.
    const int64_t earlier = ToUnix(recording.Stop) - 600;
    // A running recording's stop may move; the post margin of 0 given with it is the one it
    // already has.
    ChangeRecording(database, recording.Id, {std::nullopt, 0, earlier, std::nullopt});
    EXPECT_EQ(ToUnix(FindRecording(database, recording.Id)->Stop), earlier);
    const auto refusal = [&](const RecordingChange& change) {
        return RefusalStatus([&] { ChangeRecording(database, recording.Id, change); });
    };
    // A pre margin of 5 would move a start that has already passed, so it is refused with 409.
    EXPECT_EQ(refusal({5, std::nullopt, std::nullopt, std::nullopt}), 409) << "its start has passed";
    // Pre 0 is the current margin, so the call passes even though its post of 2 moves the end
    // again.
    EXPECT_EQ(refusal({0, 2, std::nullopt, std::nullopt}), 0) << "the same start given back changes nothing of it";

    const json running = RecordingsList(database, samples, EnglishTexts(), now)["recordings"].at(0);
    EXPECT_EQ(running["restarts"], 1) << "from the log, while it records";
    EXPECT_EQ(running["spaceWarning"], "only 1 MiB free in /v at the start, less than the 1 GiB kept");

    Outcome done;
    done.State = RecordingState::Done;
    // The recording ends under the claim's own token, with outcome Done.
    MarkEnded(database, recording.Id, std::string("token"), done);
    // Once ended, even a change to post only is refused with 409.
    EXPECT_EQ(refusal({std::nullopt, 5, std::nullopt, std::nullopt}), 409);
    EXPECT_EQ(RecordingsList(database, samples, EnglishTexts(), now)["recordings"].at(0)["spaceWarning"],
              "only 1 MiB free in /v at the start, less than the 1 GiB kept")
        << "kept with the outcome";
}

// The stop typed on the page is read as add reads --stop, against the recording's start:
// in Paris, 02:30 came twice on 2030-10-27; a time of day 13 hours on wants its date.
TEST_F(WebQueriesTest, AStopTypedOnThePageIsReadAsAddReadsIt) {
    // Local times are read in Paris only for the scope of this test.
    const ScopedTimeZone paris("Europe/Paris");
    // Reads a typed local time as add reads --stop, taking the instant out of the answer.
    const auto local = [](const char* text) { return RequireWhen("test", text, Now()).When; };
    RecordingPlan plan;
    plan.ChannelId = ListChannels(database).front().Id;
    plan.Title = "Nuit";
    // The recording runs from 01:00 to 01:30 on the night the clocks go back.
    plan.Start = local("2030-10-27 01:00");
    plan.Stop = local("2030-10-27 01:30");
    plan.File = folder / "nuit.ts";
    RecordingWriter writer(database);
    const int64_t id = *writer.Insert(plan);
    // Sets only the typed stop, the fourth field, then reads back the stop that was stored.
    const auto stopTyped = [&](const char* text) {
        ChangeRecording(database, id, {std::nullopt, std::nullopt, std::nullopt, std::string(text)});
        return FindRecording(database, id)->Stop;
    };
    struct Case {
        const char* typed;
        std::optional<TimePoint> stop;  // none: refused, and the stop stays
        const char* reason;
    } cases[] = {
        {"02:30", std::nullopt, "2030-10-27 02:30+02:00 or 2030-10-27 02:30+01:00"},
        {"2030-10-27 02:30+01:00", local("2030-10-27 02:30+01:00"), ""},
        {"03:15", local("2030-10-27 03:15"), ""},
        {"14:00", std::nullopt, "a recording of more than 12 hours needs its stop's date"},
        {"2030-10-27 14:00", local("2030-10-27 14:00"), ""},
    };
    // 02:30 alone names two instants and is refused with both offsets. With +01:00, it is the
    // second 02:30. 03:15 falls after the start on the same night. 14:00 would be 13 hours after a
    // 01:00 start, so it needs its date.
    for (const Case& c : cases) {
        // The stop before each case is kept, so a refused case can be shown to leave it untouched.
        const TimePoint before = FindRecording(database, id)->Stop;
        if (c.stop) {
            EXPECT_EQ(stopTyped(c.typed), *c.stop) << c.typed;
            continue;
        }
        try {
            stopTyped(c.typed);
            ADD_FAILURE() << c.typed << ": accepted";
        } catch (const ValueError& error) {
            // The refusal's message is rendered in English and searched for the expected reason.
            const std::string said = EnglishTexts().Render(error.Said);
            EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        }
        EXPECT_EQ(FindRecording(database, id)->Stop, before) << c.typed;
    }
}

