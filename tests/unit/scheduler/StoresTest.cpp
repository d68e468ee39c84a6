/*
 * Tests the schedule database's stores end to end against a real SQLite file in a temporary
 * folder: channel lists, XMLTV guide imports, series rules and how they expand into recordings,
 * guide following, and the launch lifecycle of a recording. Each test starts from the Stores
 * fixture, which opens a fresh database and offers helpers to import a fixed channel list and a
 * guide with fixed channel declarations. Most tests call ImportList first, because the guide's
 * programmes become airings only through channels the list links to. Series expansion and single
 * plans run inside IMMEDIATE transactions, and later steps read what those commits left behind.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/Transaction.h>

#include <map>
#include <sstream>

#include "BuiltTexts.h"
#include "scheduler/store/ChannelStore.h"
#include "scheduler/commands/Commands.h"
#include "scheduler/texts/ImportText.h"
#include "scheduler/planning/GuideFollow.h"
#include "scheduler/store/GuideStore.h"
#include "scheduler/store/RecordingStore.h"
#include "scheduler/store/ScheduleDatabase.h"
#include "scheduler/store/SeriesStore.h"
#include "scheduler/store/Settings.h"
#include "scheduler/readers/InputBytes.h"
#include "tests/unit/scheduler/TestTimes.h"
#include "tests/unit/TemporaryFolder.h"

using namespace schedule;
using namespace std::chrono;

namespace {

// Fixture shared by every test. Members are built in declaration order, so the folder exists
// before the database is opened inside it, and the database is closed before the folder is
// removed.
class Stores : public testing::Test {
protected:
    // Pins the local time zone to UTC, so the "%H%M" and "%d" patterns of FormatLocalPattern read
    // as UTC and guide times without an offset are taken as UTC.
    const ScopedTimeZone utc{"UTC0"};
    TemporaryFolder folder;
    // A new file per test, so no test sees another's channels, programmes or recordings.
    SQLite::Database database = OpenScheduleDatabase(folder / "schedule.db");

    // Three channels: the first has a tvg id that links by id, the other two have none and link
    // only by a guide display name. The third has a multi-line dshow address to show that the
    // address is kept as it is.
    void ImportList() {
        ImportChannels(database, {{"France 2 HD", "france2.fr", "France 2", "", "http://127.0.0.1/f2.ts"},
                                  {"Arte", "", "", "", "http://127.0.0.1/arte.ts"},
                                  {"0,000 - Cha\xC3\xAEne 3", "", "", "", "dshow://\r\n#EXTVLCOPT:dshow-tuner-channel=24"}});
    }

    // Wraps the given programme elements in a guide that always declares the same four channels.
    // "arte.de" has two display names in different languages, and "nowhere" matches no listed
    // channel, so its programmes never become airings.
    void ImportGuideText(const std::string& programmes) {
        ImportGuide(database, folder.Write("guide.xml",
                                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?><tv>"
                                           "<channel id=\"france2.fr\"><display-name>F2</display-name></channel>"
                                           "<channel id=\"arte.de\"><display-name lang=\"de\">ARTE DE</display-name>"
                                           "<display-name lang=\"fr\">arte</display-name></channel>"
                                           "<channel id=\"c3\"><display-name>0,000 - Cha\xC3\xAEne 3</display-name></channel>"
                                           "<channel id=\"nowhere\"><display-name>Nowhere</display-name></channel>" +
                                               programmes + "</tv>"));
    }

    // Renders each airing FindAirings returns as "channel start-stop" in Unix seconds, so tests
    // can compare whole lists. A missing channel means any channel.
    std::vector<std::string> Airings(const std::string& title, TimePoint now, std::optional<int64_t> channel = {}) {
        std::vector<std::string> found;
        for (const Airing& airing : FindAirings(database, title, channel, now))
            found.push_back(airing.ChannelName + " " + std::to_string(ToUnix(airing.Start)) + "-" +
                            std::to_string(ToUnix(airing.Stop)));
        return found;
    }
};

// The default setting keeps 14 days of past programmes, and "guide-past-days" narrows that on the
// next import.
TEST_F(Stores, AGuideImportKeepsThePastTheSettingSaysAndNoMore) {
    ImportList();
    const TimePoint now = Now();
    auto endedDaysAgo = [&](int days, const char* title) {
        // A negative day count puts the stop in the future, so endedDaysAgo(-1, ...) ends a day
        // from now and is always kept.
        const TimePoint stop = now - days * 24h;
        return "<programme start=\"" + FormatLocalPattern(stop - 1h, "%Y%m%d%H%M%S %z") + "\" stop=\"" +
               FormatLocalPattern(stop, "%Y%m%d%H%M%S %z") + "\" channel=\"france2.fr\"><title>" + title +
               "</title></programme>";
    };
    const std::string guide = folder.Write("past.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><tv>" +
                                                           endedDaysAgo(20, "Old") + endedDaysAgo(3, "Recent") +
                                                           endedDaysAgo(-1, "Coming") + "</tv>");
    auto titles = [&] {
        std::vector<std::string> kept;
        SQLite::Statement query(database, "SELECT title FROM programmes ORDER BY start");
        while (query.executeStep()) kept.push_back(query.getColumn("title").getString());
        return kept;
    };
    std::ostringstream out;
    ImportGuideCommand(database, guide, EnglishTexts(), out, {});
    // Old ended 20 days ago, past the 14-day default, so it is dropped; Recent ended 3 days ago
    // and stays.
    EXPECT_EQ(titles(), (std::vector<std::string>{"Recent", "Coming"})) << "14 days by default";
    WriteSetting(database, "guide-past-days", "2");
    // The same file imported again under a 2-day limit drops Recent too, because it ended 3 days
    // ago.
    ImportGuideCommand(database, guide, EnglishTexts(), out, {});
    EXPECT_EQ(titles(), std::vector<std::string>{"Coming"});
}

// Importing a list again matches channels on their name: a known name is updated in place and
// keeps its position, and a new name is appended.
TEST_F(Stores, ChannelsAreAddedThenUpdatedByName) {
    ImportList();
    // Arte is already known from ImportList, so it counts as updated; TV5 is new, so it counts as
    // added.
    const ChannelImportCounts counts =
        ImportChannels(database, {{"Arte", "arte.fr", "", "Culture", "http://127.0.0.1/arte2.ts"},
                                  {"TV5", "", "", "", "http://127.0.0.1/tv5.ts"}});
    EXPECT_EQ(counts.added, 1u);
    EXPECT_EQ(counts.updated, 1u);
    const std::vector<StoredChannel> channels = ListChannels(database);
    ASSERT_EQ(channels.size(), 4u);
    EXPECT_EQ(channels[1].Entry, (ChannelEntry{"Arte", "arte.fr", "", "Culture", "http://127.0.0.1/arte2.ts"}));
    // The lookup matches the name regardless of case ("arte" finds "Arte") and also matches the
    // tvg id, as the next line shows.
    EXPECT_EQ(FindChannel(database, "arte")->Entry.Name, "Arte");
    EXPECT_EQ(FindChannel(database, "france2.fr")->Entry.Name, "France 2 HD");
    // A prefix of a name is not a match, so the lookup compares whole names or ids.
    EXPECT_FALSE(FindChannel(database, "France"));
}

// Arte has no tvg id, so it links through a display name. The guide declares it under "arte.de"
// with two names, and the second one, "arte", matches "Arte" regardless of case.
TEST_F(Stores, GuideChannelsLinkByTvgIdElseByAnyDisplayName) {
    ImportGuideText("");
    // Channels imported after the guide are linked against the stored guide channels, so the order
    // of the two imports does not matter.
    ImportList();  // the list after the guide links as well
    std::map<std::string, std::string> links;
    for (const StoredChannel& channel : ListChannels(database)) links[channel.Entry.Name] = channel.GuideId;
    EXPECT_EQ(links["France 2 HD"], "france2.fr");
    EXPECT_EQ(links["Arte"], "arte.de");
    EXPECT_EQ(links["0,000 - Cha\xC3\xAEne 3"], "c3");
}

// Offsets are applied: 20:00 +0100 and 14:00 -0500 both start at 19:00 UTC. A programme with no
// stop ends where the next programme on its channel starts; here that is 14:30 -0500, which is
// 19:30 UTC.
TEST_F(Stores, GuideTimesWithOffsetsAndMissingStops) {
    ImportList();
    ImportGuideText(
        "<programme start=\"20261225200000 +0100\" stop=\"20261225204500 +0100\" channel=\"france2.fr\">"
        "<title>Le journal</title></programme>"
        "<programme start=\"20261225140000 -0500\" channel=\"arte.de\"><title>le JOURNAL</title></programme>"
        "<programme start=\"20261225143000 -0500\" stop=\"20261225150000 -0500\" channel=\"arte.de\"><title>X</title></programme>"
        "<programme start=\"20261225200000 +0100\" stop=\"20261225210000 +0100\" channel=\"nowhere\"><title>Le journal</title></programme>"
        "<programme start=\"20261226200000 +0100\" channel=\"france2.fr\"><title>Le journal</title></programme>");
    // Both expected airings start at 19:00 UTC. France 2 stops at 20:45 +0100, which is 19:45 UTC,
    // so at19 + 2700. The Arte airing takes the next programme's start as its stop, 19:30 UTC, so
    // at19 + 1800.
    const int64_t at19 = ToUnix(Utc(2026, 12, 25, 19, 0));
    // The title matches regardless of case ("Le Journal" finds "le JOURNAL"). The "nowhere"
    // programme has no linked channel, and the one on the 26th has neither a stop nor a later
    // programme, so neither is listed.
    EXPECT_EQ(Airings("Le Journal", Utc(2026, 12, 25, 12, 0)),
              (std::vector<std::string>{"Arte " + std::to_string(at19) + "-" + std::to_string(at19 + 1800),
                                        "France 2 HD " + std::to_string(at19) + "-" + std::to_string(at19 + 2700)}));
    // At 19:40 the Arte airing has ended at 19:30, but France 2 runs until 19:45 and so is still
    // returned.
    EXPECT_EQ(Airings("Le journal", Utc(2026, 12, 25, 19, 40)).size(), 1u) << "an airing under way still counts";
    // At 19:45 France 2 has just ended. The airing on the 26th would be in the future, but it has
    // no stop to be given, so nothing is returned.
    EXPECT_TRUE(Airings("Le journal", Utc(2026, 12, 25, 19, 45)).empty()) << "the last one has no stop";
    // The channel filter keeps only the Arte airing of the two found at noon.
    EXPECT_EQ(Airings("Le journal", Utc(2026, 12, 25, 12, 0), FindChannel(database, "Arte")->Id).size(), 1u);
}

// A second guide replaces only the span it covers, here 20:00 to 22:00 on the 25th, so A and B go,
// A2 and D take their place, and C on the 26th is kept.
TEST_F(Stores, AGuideAgainReplacesTheProgrammesOfTheTimeItCovers) {
    ImportList();
    ImportGuideText(
        "<programme start=\"20261225200000 +0000\" stop=\"20261225210000 +0000\" channel=\"arte.de\"><title>A</title></programme>"
        "<programme start=\"20261225210000 +0000\" stop=\"20261225220000 +0000\" channel=\"arte.de\"><title>B</title></programme>"
        "<programme start=\"20261226210000 +0000\" stop=\"20261226220000 +0000\" channel=\"arte.de\"><title>C</title></programme>");
    ImportGuideText(
        "<programme start=\"20261225200000 +0000\" stop=\"20261225203000 +0000\" channel=\"arte.de\"><title>A2</title></programme>"
        "<programme start=\"20261225203000 +0000\" stop=\"20261225220000 +0000\" channel=\"arte.de\"><title>D</title></programme>");
    EXPECT_EQ(database.execAndGet("SELECT group_concat(title, ',') FROM (SELECT title FROM programmes ORDER BY start)")
                  .getString(),
              "A2,D,C");
}

// Expanding a rule twice adds each airing once. A recording removed by hand is not planned again,
// and removing the series removes its remaining recordings along with the rule.
TEST_F(Stores, SeriesAddEachAiringOnceAndRemovedOnesStayAway) {
    ImportList();
    ImportGuideText(
        "<programme start=\"20261225200000 +0000\" stop=\"20261225210000 +0000\" channel=\"arte.de\"><title>Doc</title></programme>"
        "<programme start=\"20261226200000 +0000\" stop=\"20261226210000 +0000\" channel=\"arte.de\"><title>Doc</title></programme>");
    const TimePoint now = Utc(2026, 12, 25, 12, 0);
    {
        SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
        // Padding of 2 minutes before and 5 after, files named "%title% %d" with a "ts" extension
        // in the test folder.
        InsertSeries(database, {"doc", std::nullopt, "", "", minutes(2), minutes(5), folder.Path(), "%title% %d", "ts"});
        EXPECT_EQ(ExpandSeries(database, now).size(), 2u);
        // The second expansion inside the same transaction finds both airings already planned and
        // adds nothing.
        EXPECT_TRUE(ExpandSeries(database, now).empty());
        transaction.commit();
    }
    std::vector<Recording> recordings = ListRecordings(database);
    ASSERT_EQ(recordings.size(), 2u);
    // "%title% %d" with title Doc and the 25th as the day, plus the "ts" extension, gives "Doc
    // 25.ts".
    EXPECT_EQ(recordings[0].File, folder / "Doc 25.ts");
    // The window is the airing widened by the padding: 20:00 less 2 minutes is 19:58, and 21:00
    // plus 5 minutes is 21:05.
    EXPECT_EQ(recordings[0].WindowStart(), Utc(2026, 12, 25, 19, 58));
    EXPECT_EQ(recordings[0].WindowStop(), Utc(2026, 12, 25, 21, 5));
    // The recording takes its address from the channel the airing is on, Arte in ImportList.
    EXPECT_EQ(recordings[0].Address, "http://127.0.0.1/arte.ts");

    RemoveRecording(database, recordings[0].Id);
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    // The removed recording's airing is not planned again by a later expansion.
    EXPECT_TRUE(ExpandSeries(database, now).empty());
    transaction.commit();
    recordings = ListRecordings(database);
    ASSERT_EQ(recordings.size(), 1u);
    EXPECT_EQ(recordings[0].File, folder / "Doc 26.ts");

    // RemoveSeries is given the rule's id and one of its recordings, and it leaves neither
    // recordings nor rules behind.
    ASSERT_TRUE(RemoveSeries(database, *recordings[0].SeriesId, recordings[0].Id));
    EXPECT_TRUE(ListRecordings(database).empty());
    EXPECT_EQ(database.execAndGet("SELECT count(*) FROM series").getInt(), 0);
}

// Changing a rule rewrites its scheduled recordings in place. A recording already done keeps its
// old values, and one whose padding before was changed alone keeps that padding and takes the rest
// of the change.
TEST_F(Stores, ARuleChangeReachesItsRecordingsToComeButNotThoseRecordedNorThoseChangedAlone) {
    ImportList();
    std::string guide;
    // Three airings of the same title and sub-title on the 24th, 25th and 26th, all from 20:00 to
    // 21:00.
    for (int day : {24, 25, 26})
        guide += "<programme start=\"202612" + std::to_string(day) + "200000 +0000\" stop=\"202612" + std::to_string(day) +
                 "210000 +0000\" channel=\"arte.de\"><title>Doc</title><sub-title>Same</sub-title></programme>";
    ImportGuideText(guide);
    const TimePoint now = Utc(2026, 12, 24, 12, 0);
    int64_t seriesId = 0;
    {
        SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
        seriesId = InsertSeries(database, {"doc", std::nullopt, "Copie TS", "", minutes(2), minutes(5), folder.Path(), "%title% %d", "ts"});
        ASSERT_EQ(ExpandSeries(database, now).size(), 3u);
        transaction.commit();
    }
    std::vector<Recording> before = ListRecordings(database);
    // Marks the first recording as done, so the rule change must leave it as it was.
    database.exec("UPDATE recordings SET state = 'done' WHERE id = " + std::to_string(before[0].Id));
    // Gives the second recording its own padding before, 600 seconds or 10 minutes, which the rule
    // change must not override.
    database.exec("UPDATE recordings SET pre = 600 WHERE id = " + std::to_string(before[1].Id));

    // New padding of 1 minute before and 9 after, and the MKV profile with its "mkv" extension.
    // The last field, left empty, leaves the new-episodes setting as it is.
    ASSERT_TRUE(ChangeSeries(database, seriesId, {minutes(1), minutes(9), RuleProfile{"MKV", "mkv"}, std::nullopt}, now));
    const std::vector<Recording> after = ListRecordings(database);
    ASSERT_EQ(after.size(), 3u);
    struct Expected {
        seconds pre, post;
        std::string profile, file;
    };
    // Row 0 is done and unchanged. Row 1 keeps its own 10 minutes before but takes the 9 minutes
    // after, the profile and the extension. Row 2 takes the whole change.
    const Expected expected[] = {
        {minutes(2), minutes(5), "Copie TS", folder / "Doc 24.ts"},  // recorded: as it was
        {minutes(10), minutes(9), "MKV", folder / "Doc 25.mkv"},     // its own padding before stays
        {minutes(1), minutes(9), "MKV", folder / "Doc 26.mkv"},
    };
    for (size_t i = 0; i < 3; ++i) {
        // Ids stay the same, so the recordings are updated rather than deleted and planned again.
        EXPECT_EQ(after[i].Id, before[i].Id) << "changed in place";
        EXPECT_EQ(after[i].Pre, expected[i].pre) << i;
        EXPECT_EQ(after[i].Post, expected[i].post) << i;
        EXPECT_EQ(after[i].Profile, expected[i].profile) << i;
        EXPECT_EQ(after[i].File, expected[i].file) << i;
    }
    // The rule itself stores the new values as well as its recordings.
    const std::optional<SeriesRule> rule = FindSeries(database, seriesId);
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->Pre, minutes(1));
    EXPECT_EQ(rule->Extension, "mkv");

    // The same episode was recorded already: new episodes only leaves nothing to come.
    ASSERT_TRUE(ChangeSeries(database, seriesId, {{}, {}, {}, true}, now));
    // After switching new episodes on, the other two airings share the done one's sub-title, so
    // both planned recordings go and only the done one is listed.
    std::vector<std::string> states;
    for (const Recording& recording : ListRecordings(database)) states.emplace_back(StateName(recording.State));
    EXPECT_EQ(states, std::vector<std::string>{"done"});
    // The two airings dropped as the same episode are now listed as skipped.
    EXPECT_EQ(SkippedAirings(database, now).size(), 2u);
    // Switching new episodes off again plans the two skipped airings once more, back to three
    // recordings.
    ASSERT_TRUE(ChangeSeries(database, seriesId, {{}, {}, {}, false}, now));
    EXPECT_EQ(ListRecordings(database).size(), 3u) << "every airing planned again";
    // A series id that does not exist makes ChangeSeries return false.
    EXPECT_FALSE(ChangeSeries(database, seriesId + 1, {}, now));
}

// A guide may declare one channel id several times with different names. Each name still links,
// and the names are compared regardless of case beyond ASCII.
TEST_F(Stores, ChannelsDeclaredTwiceKeepEveryNameAndLinkByUnicodeCase) {
    ImportChannels(database, {{"Sport+", "", "", "", "http://127.0.0.1/sport.ts"},
                              {"\xD0\x93\xD1\x8D\xD1\x80 \xD0\xB1\xD2\xAF\xD0\xBB \xD0\xA2\xD0\x92", "", "", "",
                               "http://127.0.0.1/ger.ts"}});
    // Guide times without an offset are read in the fixture's UTC zone. The two identical Match
    // programmes share a channel and a start.
    const GuideImportCounts counts = ImportGuide(
        database, folder.Write("guide.xml",
                               "<tv><channel id=\"sport\"><display-name>Sport+</display-name></channel>"
                               "<channel id=\"sport\"><display-name>Sportplus</display-name></channel>"
                               "<channel id=\"sport\"><display-name>SPORTPLUS</display-name></channel>"
                               "<channel id=\"ger\"><display-name>\xD0\x93\xD1\x8D\xD1\x80 \xD0\x91\xD2\xAF\xD0\xBB "
                               "\xD0\xA2\xD0\x92</display-name></channel>"
                               "<programme start=\"20261225200000\" stop=\"20261225210000\" channel=\"sport\"><title>Match</title></programme>"
                               "<programme start=\"20261225200000\" stop=\"20261225210000\" channel=\"sport\"><title>Match</title></programme>"
                               "</tv>"));
    // "sport" declared three times and "ger" once are stored as 2 guide channels.
    EXPECT_EQ(counts.storedChannels, 2u);
    // The duplicate Match has the same channel and start as the first, so only 1 programme is
    // stored.
    EXPECT_EQ(counts.storedProgrammes, 1u) << "one start of one channel is one programme";
    EXPECT_EQ(counts.linkedChannels, 2u);
    std::map<std::string, std::string> links;
    for (const StoredChannel& channel : ListChannels(database)) links[channel.Entry.Name] = channel.GuideId;
    // The first declaration of "sport" is the one that carries the name "Sport+", and it still
    // links after later declarations of the same id.
    EXPECT_EQ(links["Sport+"], "sport") << "the first declaration's name still links";
    EXPECT_EQ(links["\xD0\x93\xD1\x8D\xD1\x80 \xD0\xB1\xD2\xAF\xD0\xBB \xD0\xA2\xD0\x92"], "ger");
    // The lookup is given the name in yet another casing and still finds the channel by its stored
    // name.
    EXPECT_EQ(FindChannel(database, "\xD0\x93\xD0\xAD\xD0\xA0 \xD0\x91\xD2\xAE\xD0\x9B \xD1\x82\xD0\xB2")->Entry.Name,
              "\xD0\x93\xD1\x8D\xD1\x80 \xD0\xB1\xD2\xAF\xD0\xBB \xD0\xA2\xD0\x92");
    // The title lookup with "MATCH" matches "Match" regardless of case and finds the single stored
    // programme.
    EXPECT_EQ(Airings("MATCH", Utc(2026, 12, 25, 12, 0)).size(), 1u);
}

// A connection kept open for hours (serve's) holds no more page cache after an import than before.
TEST_F(Stores, AGuideImportGivesTheConnectionsPageCacheBackToItsSize) {
    // An import changes the connection's cache_size and then sets it back to what it was, both
    // when the import succeeds and when it fails.
    ImportList();
    // A negative cache_size in SQLite sets the cache in KiB rather than in pages, so -1024 asks
    // for about 1 MiB.
    database.exec("PRAGMA cache_size = -1024");
    ImportGuideText("<programme start=\"20261225200000\" stop=\"20261225210000\" channel=\"arte.de\"><title>Doc</title></programme>");
    EXPECT_EQ(database.execAndGet("PRAGMA cache_size").getInt64(), -1024);
    // "tomorrow" is not a guide time, so the import throws GuideReadError.
    EXPECT_THROW(ImportGuide(database, folder.Write("bad.xml", "<tv><programme start=\"tomorrow\" channel=\"arte.de\">"
                                                               "<title>Other</title></programme></tv>")),
                 GuideReadError);
    EXPECT_EQ(database.execAndGet("PRAGMA cache_size").getInt64(), -1024) << "also after an import refused";
}

// A gzip guide is read like a plain one. A bad time or a truncated file throws, and the stored
// programmes stay as they were.
TEST_F(Stores, CompressedGuidesAreReadAndAnUnreadableOneChangesNothing) {
    ImportList();
    const std::string guide =
        "<tv><channel id=\"arte.de\"><display-name>arte</display-name></channel>"
        "<programme start=\"20261225200000 CET\" stop=\"20261225210000 CET\" channel=\"arte.de\"><title>Doc</title></programme></tv>";
    const std::string compressed = folder / "guide.xml.gz";
    // Writes the guide through zlib, so ImportGuide has to decompress it to find the programme.
    gzFile file = gzopen(compressed.c_str(), "wb");
    gzwrite(file, guide.data(), static_cast<unsigned>(guide.size()));
    gzclose(file);
    // The "CET" zone name is read as an offset, and the programme is stored.
    EXPECT_EQ(ImportGuide(database, compressed).storedProgrammes, 1u);
    EXPECT_EQ(Airings("doc", Utc(2026, 12, 25, 12, 0)).size(), 1u);

    EXPECT_THROW(ImportGuide(database, folder.Write("bad.xml",
                                                    "<tv><programme start=\"2026-12-26 20:00\" channel=\"arte.de\">"
                                                    "<title>Other</title></programme></tv>")),
                 GuideReadError);
    // Only the first 30 bytes of the gzip stream are kept, so decompressing fails and InputError
    // is thrown rather than GuideReadError.
    EXPECT_THROW(ImportGuide(database, folder.Write("cut.xml.gz", ReadBytes(compressed).substr(0, 30))), InputError);
    // After both refused imports, only the Doc programme from the gzip import is stored.
    EXPECT_EQ(database.execAndGet("SELECT group_concat(title) FROM programmes").getString(), "Doc");
}

// With new episodes only, an airing is skipped when its episode number or sub-title was already
// planned or recorded, or when the guide marks it as a repeat. Airings with nothing that tells
// episodes apart are each recorded.
TEST_F(Stores, NewEpisodesOnlySkipWhatWasRecordedPlannedOrRepeated) {
    const ScopedTimeZone utc("UTC0");
    ImportList();
    // The 25th and 26th carry the same episode in two numbering systems: xmltv_ns "0.0." is
    // zero-based, the same episode as onscreen "S01E01". The 27th and 28th share a sub-title in
    // different case, and the 29th is marked previously-shown.
    ImportGuideText(
        "<programme start=\"20261225200000\" stop=\"20261225210000\" channel=\"arte.de\"><title>Doc</title>"
        "<episode-num system=\"xmltv_ns\">0.0.</episode-num></programme>"
        "<programme start=\"20261226200000\" stop=\"20261226210000\" channel=\"arte.de\"><title>Doc</title>"
        "<episode-num system=\"onscreen\">S01E01</episode-num></programme>"
        "<programme start=\"20261227200000\" stop=\"20261227210000\" channel=\"arte.de\"><title>Doc</title>"
        "<sub-title>Les rois</sub-title></programme>"
        "<programme start=\"20261228200000\" stop=\"20261228210000\" channel=\"arte.de\"><title>DOC</title>"
        "<sub-title>les ROIS</sub-title></programme>"
        "<programme start=\"20261229200000\" stop=\"20261229210000\" channel=\"arte.de\"><title>Doc</title>"
        "<desc>Rediffusion</desc><previously-shown/></programme>"
        "<programme start=\"20261230200000\" stop=\"20261230210000\" channel=\"arte.de\"><title>Doc</title></programme>"
        "<programme start=\"20261231200000\" stop=\"20261231210000\" channel=\"arte.de\"><title>Doc</title></programme>");
    const TimePoint now = Utc(2026, 12, 25, 12, 0);
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    // No padding, so window and airing coincide. NewOnly is set on its own after construction.
    SeriesRule rule{"doc", std::nullopt, "", "", minutes(0), minutes(0), folder.Path(), "%title% %d", "ts"};
    rule.NewOnly = true;
    InsertSeries(database, rule);
    const std::vector<int64_t> added = ExpandSeries(database, now);
    transaction.commit();
    std::vector<std::string> recorded;
    // Strips the folder and its separator so only the file names are compared.
    for (int64_t id : added) recorded.push_back(FindRecording(database, id)->File.substr(folder.Path().size() + 1));
    // Recorded: the 25th as the first S01E01, the 27th as the first "Les rois", and the 30th and
    // 31st, which have no episode data.
    EXPECT_EQ(recorded, (std::vector<std::string>{"Doc 25.ts", "Doc 27.ts", "Doc 30.ts", "Doc 31.ts"}))
        << "without anything that tells episodes apart, each airing is recorded";
    // The xmltv_ns "0.0." of the first airing is stored with the label "S01E01".
    EXPECT_EQ(FindRecording(database, added[0])->EpisodeLabel, "S01E01");
    std::vector<std::string> reasons;
    for (const SkippedAiring& skipped : SkippedAirings(database, now))
        reasons.push_back(FormatLocalPattern(skipped.Start, "%d") + " " + skipped.EpisodeLabel + " " + EnglishTexts().Render(skipped.Reason));
    // Each reason names the planned recording it repeats by id: the 26th repeats recording #1 and
    // the 28th repeats #2. The 29th is skipped because the guide calls it a repeat, and its
    // episode label is empty.
    EXPECT_EQ(reasons, (std::vector<std::string>{"26 S01E01 already planned (#1)", "28  already planned (#2)",
                                                 "29  a repeat, as the guide says"}));

    // Once recorded the episode is still known; once its planned recording is removed, its
    // other airing is recorded instead.
    database.exec("UPDATE recordings SET state = 'done' WHERE id = 1; UPDATE recordings SET state = 'cancelled' WHERE id = 2");
    // Recording 1 is now done and recording 2 cancelled, so expanding again must keep the 26th
    // skipped but let the 28th through.
    SQLite::Transaction again(database, SQLite::TransactionBehavior::IMMEDIATE);
    const std::vector<int64_t> more = ExpandSeries(database, now);
    again.commit();
    // Only the 28th is planned, since its sub-title's planned recording was cancelled.
    ASSERT_EQ(more.size(), 1u) << "the sub-title's other airing takes the removed one's place";
    // The file takes that airing's own title casing, "DOC".
    EXPECT_EQ(FindRecording(database, more[0])->File, folder / "DOC 28.ts");
    // The 26th is still skipped, now because recording #1 has been recorded.
    EXPECT_EQ(EnglishTexts().Render(SkippedAirings(database, now).front().Reason), "already recorded (#1)");
}

// UnusedFileName skips names held by a planned recording and names of files already on disk,
// adding " (2)", " (3)" and so on before the extension.
TEST_F(Stores, FileNamesAreNeverShared) {
    ImportList();
    const std::string wanted = folder / "a.ts";
    RecordingWriter writer(database);
    EXPECT_EQ(writer.UnusedFileName(wanted), wanted);
    RecordingPlan plan;
    plan.ChannelId = FindChannel(database, "Arte")->Id;
    plan.Title = "a";
    plan.File = wanted;
    writer.Insert(plan);
    // "a.ts" is now taken by the inserted plan, so the next free name is "a (2).ts".
    EXPECT_EQ(writer.UnusedFileName(wanted), folder / "a (2).ts");
    folder.Write("a (2).ts", "taken on disk");
    // "a (2).ts" now exists on disk though no recording holds it, so the name moves on to "a
    // (3).ts".
    EXPECT_EQ(writer.UnusedFileName(wanted), folder / "a (3).ts");
}

// A claimed launch turns the recording to running with its process, and ending it under the same
// token stores the outcome and clears the process.
TEST_F(Stores, OutcomesAreKept) {
    ImportList();
    RecordingPlan plan;
    plan.ChannelId = FindChannel(database, "Arte")->Id;
    plan.Title = "a";
    plan.File = folder / "a.ts";
    const int64_t id = *RecordingWriter(database).Insert(plan);
    // The claim carries the launch token, the stop time, the log file and the file to write. It
    // succeeds because the recording is scheduled and no other launch holds it.
    ASSERT_TRUE(ClaimLaunch(database, *FindRecording(database, id), {"launch-1", plan.Stop, folder / "a.log", plan.File, ""}));
    // The process is recorded only for the token that holds the launch: pid 1234, start ticks
    // 5678.
    RecordProcess(database, id, "launch-1", {1234, 5678});
    Recording running = *FindRecording(database, id);
    EXPECT_EQ(running.State, RecordingState::Running);
    EXPECT_EQ(running.Process->Pid, 1234);
    EXPECT_EQ(running.Process->StartTicks, 5678u);
    EXPECT_EQ(running.Launches, 1);
    Outcome outcome;
    outcome.State = RecordingState::Done;
    outcome.ExitStatus = 0;
    outcome.Restarts = 2;
    outcome.Size = 4096;
    // The token given matches the launch, so the outcome is stored and the running state ends.
    MarkEnded(database, id, std::string("launch-1"), outcome);
    const Recording done = *FindRecording(database, id);
    EXPECT_EQ(done.State, RecordingState::Done);
    EXPECT_FALSE(done.Process);
    EXPECT_EQ(done.ExitStatus, 0);
    EXPECT_EQ(done.Restarts, 2);
    EXPECT_EQ(done.Size, 4096);
}

// A removed recording's id is not reused: the next insert returns a larger id.
TEST_F(Stores, IdsAreNeverHandedOutTwice) {
    ImportList();
    RecordingWriter writer(database);
    RecordingPlan plan;
    plan.ChannelId = FindChannel(database, "Arte")->Id;
    plan.Title = "A";
    plan.File = folder / "a.ts";
    const int64_t first = *writer.Insert(plan);
    ASSERT_TRUE(RemoveRecording(database, first));
    plan.Title = "B";
    EXPECT_GT(*writer.Insert(plan), first);
}

// The table takes every state the program knows, and only those.
TEST_F(Stores, TheTableTakesEveryStateAndNoOther) {
    // Each RecordingState can be stored by MarkEnded and read back by name; any other name is
    // refused by both the table and StateNamed.
    ImportList();
    RecordingPlan plan;
    plan.ChannelId = FindChannel(database, "Arte")->Id;
    plan.File = folder / "a.ts";
    const int64_t id = *RecordingWriter(database).Insert(plan);
    for (RecordingState state : AllStates()) {
        Outcome ended;
        ended.State = state;
        // With no token given, MarkEnded stores the state, which the table must accept for every
        // state AllStates lists.
        MarkEnded(database, id, std::nullopt, ended);
        // Resets the row so the next state starts from scheduled again.
        database.exec("UPDATE recordings SET state = 'scheduled'");
        EXPECT_EQ(StateNamed(StateName(state)), state);
    }
    // The table rejects an unknown state name with a SQLite exception, so a constraint on the
    // column limits it to the known names.
    EXPECT_THROW(database.exec("UPDATE recordings SET state = 'finished'"), SQLite::Exception);
    EXPECT_THROW(StateNamed("finished"), std::runtime_error);
}

// A recording planned alone from an airing is found by the airing's origin, so a later series
// expansion does not plan that airing a second time.
TEST_F(Stores, AnAiringIsPlannedOnceWhetherAloneOrByARule) {
    ImportList();
    ImportGuideText(
        "<programme start=\"20261225200000 +0000\" stop=\"20261225210000 +0000\" channel=\"arte.de\"><title>Doc</title></programme>"
        "<programme start=\"20261226200000 +0000\" stop=\"20261226210000 +0000\" channel=\"arte.de\"><title>Doc</title></programme>");
    const TimePoint now = Utc(2026, 12, 25, 12, 0);
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    RecordingWriter writer(database);
    const SeriesRule rule{"doc", std::nullopt, "", "", minutes(0), minutes(0), folder.Path(), "%title% %d", "ts"};
    const Airing first = FindAirings(database, "doc", std::nullopt, now).front();
    // PlanForAiring uses the writer to pick the file name and fills Origin from the airing.
    const RecordingPlan plan = PlanForAiring(writer, first, rule);
    ASSERT_TRUE(plan.Origin);
    // The origin is the guide channel id, the start and the title, which is what identifies the
    // airing across imports.
    EXPECT_EQ(*plan.Origin, (AiringOrigin{"arte.de", Utc(2026, 12, 25, 20, 0), "Doc"}));
    const int64_t single = *writer.Insert(plan);
    // PlannedFrom finds the inserted recording by that origin.
    EXPECT_EQ(writer.PlannedFrom(*plan.Origin), single);
    InsertSeries(database, rule);
    // Of the two Doc airings, the first is already planned alone, so the rule adds only the 26th.
    EXPECT_EQ(ExpandSeries(database, now).size(), 1u) << "the first airing is the single recording";
    transaction.commit();
    // One single recording plus one from the rule makes 2.
    EXPECT_EQ(ListRecordings(database).size(), 2u);
}

// A title is the same whatever its case, beyond ASCII too: a programme the newer guide
// moves and writes in capitals takes its recording along.
TEST_F(Stores, AMovedProgrammeIsFollowedWhateverTheCaseOfItsTitle) {
    ImportList();
    auto programme = [](const char* start, const char* stop, const char* title) {
        return std::string("<programme start=\"20261225") + start + "00 +0000\" stop=\"20261225" + stop +
               "00 +0000\" channel=\"arte.de\"><title>" + title + "</title></programme>";
    };
    // The first guide has the title with a lowercase first letter, and the lookup below uses a
    // lowercase form of it.
    ImportGuideText(programme("1200", "1300", "\xC3\x89t\xC3\xA9 indien"));
    const TimePoint now = Utc(2026, 12, 25, 8, 0);
    {
        SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
        RecordingWriter writer(database);
        // An empty rule title: the plan here is made for one airing and not from a series.
        const SeriesRule rule{"", std::nullopt, "", "", minutes(0), minutes(0), folder.Path(), "%title%", "ts"};
        writer.Insert(PlanForAiring(writer, FindAirings(database, "\xC3\xA9t\xC3\xA9 indien", std::nullopt, now).front(),
                                    rule));
        transaction.commit();
    }
    // The newer guide puts Other at 12:00 and the title in capitals at 15:00. The recording
    // follows the matching title to 15:00 rather than being cancelled.
    ImportGuideText(programme("1200", "1300", "Other") + programme("1500", "1600", "\xC3\x89T\xC3\x89 INDIEN"));
    // Matching the title regardless of case beyond ASCII is what lets FollowGuide count the
    // recording as moved.
    EXPECT_EQ(FollowGuide(database, now).moved, 1u);
    const Recording recording = ListRecordings(database).at(0);
    EXPECT_EQ(StateName(recording.State), StateName(RecordingState::Scheduled));
    EXPECT_EQ(FormatLocalPattern(recording.Start, "%H%M"), "1500");
}

// A newer guide: the airing still there keeps its recording (with the new end), one moved
// takes it along, one replaced by another programme cancels it, one the guide no longer
// covers leaves it as it was.
TEST_F(Stores, RecordingsFollowANewerGuide) {
    // One recording per case, each planned alone: Kept, Moved, Replaced, and Beyond at 22:00, past
    // what the newer guide covers.
    ImportList();
    auto programme = [](const char* start, const char* stop, const char* title) {
        return std::string("<programme start=\"20261225") + start + "00 +0000\" stop=\"20261225" + stop +
               "00 +0000\" channel=\"arte.de\"><title>" + title + "</title></programme>";
    };
    ImportGuideText(programme("1000", "1100", "Kept") + programme("1200", "1300", "Moved") +
                    programme("1400", "1500", "Replaced") + programme("2200", "2300", "Beyond"));
    const TimePoint now = Utc(2026, 12, 25, 8, 0);
    {
        SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
        RecordingWriter writer(database);
        for (const char* title : {"Kept", "Moved", "Replaced", "Beyond"}) {
            const SeriesRule rule{title, std::nullopt, "", "", minutes(0), minutes(0), folder.Path(), "%title%", "ts"};
            // Each plan takes the first airing of its own title found after 08:00.
            writer.Insert(PlanForAiring(writer, FindAirings(database, title, std::nullopt, now).front(), rule));
        }
        transaction.commit();
    }
    // The newer guide covers 10:00 to 18:00 only.
    ImportGuideText(programme("1000", "1130", "Kept") + programme("1130", "1400", "Other") +
                    programme("1400", "1500", "Something else") + programme("1500", "1600", "Moved") +
                    programme("1600", "1800", "Other"));
    // The newer guide covers 10:00 to 18:00. Kept keeps its start with a new end at 11:30; Moved's
    // 12:00 slot is now Other, and the same title airs at 15:00; Replaced's slot is now "Something
    // else", and the title airs nowhere else.
    const GuideFollowCounts counts = FollowGuide(database, now);
    // Kept counts as moved too, because its end changed from 11:00 to 11:30.
    EXPECT_EQ(counts.moved, 2u);
    EXPECT_EQ(counts.cancelled, 1u);
    std::map<std::string, std::string> outcome;
    for (const Recording& recording : ListRecordings(database))
        outcome[recording.Title] = std::string(StateName(recording.State)) + " " +
                                   FormatLocalPattern(recording.Start, "%H%M") + "-" +
                                   FormatLocalPattern(recording.Stop, "%H%M") + " " + EnglishTexts().Render(recording.Reason);
    // Scheduled recordings carry no reason, so the rendered reason is empty and leaves a trailing
    // space.
    EXPECT_EQ(outcome["Kept"], "scheduled 1000-1130 ");
    EXPECT_EQ(outcome["Moved"], "scheduled 1500-1600 ");
    // The cancel reason names the programme that now airs in the slot.
    EXPECT_EQ(outcome["Replaced"],
              "cancelled 1400-1500 the newer guide no longer lists it: \"Something else\" airs at that time");
    // 22:00 is outside the span the newer guide covers, so Beyond is left as it was.
    EXPECT_EQ(outcome["Beyond"], "scheduled 2200-2300 ");
    // The import summary built from the follow counts reports the cancelled recording.
    const std::string said = ImportText(GuideImport{{}, counts, 0}, "guide.xml", EnglishTexts());
    EXPECT_TRUE(said.find("1 recording(s) cancelled") != std::string::npos) << said;
}

// A recording under way follows its programme's new end, later or earlier, never into
// the past; a newer guide that no longer lists it leaves it running as it is.
TEST_F(Stores, ARunningRecordingFollowsItsProgrammesNewEnd) {
    ImportList();
    // The programme always starts at 10:00; only its stop and title vary from case to case.
    auto guide = [](const char* stop, const char* title) {
        return std::string("<programme start=\"202612251000") + "00 +0000\" stop=\"20261225" + stop +
               "00 +0000\" channel=\"arte.de\"><title>" + title + "</title></programme>";
    };
    ImportGuideText(guide("1100", "News"));
    // At 10:30 the programme is under way, which matters for the case that ends already.
    const TimePoint now = Utc(2026, 12, 25, 10, 30);
    {
        SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
        RecordingWriter writer(database);
        // 2 minutes of padding after, which the case that ends already subtracts from now.
        const SeriesRule rule{"News", std::nullopt, "", "", minutes(0), minutes(2), folder.Path(), "%title%", "ts"};
        writer.Insert(PlanForAiring(writer, FindAirings(database, "News", std::nullopt, Utc(2026, 12, 25, 9, 0)).front(), rule));
        transaction.commit();
    }
    // Marks the recording as running without a launch, so only the guide-follow rules for running
    // recordings apply.
    database.exec("UPDATE recordings SET state = 'running'");
    struct Case {
        const char* guideStop;
        const char* title;
        const char* stop;  // the recording's after the import
    } cases[] = {
        {"1130", "News", "1130"},   // overrun: extended
        {"1045", "News", "1045"},   // shortened
        {"1010", "News", "1028"},   // ended already: now, less its 2 minutes of padding after
        {"1200", "Other", "1028"},  // no longer listed: left as it is
    };
    // The cases run in order on the same recording: the last one expects 10:28 only because the
    // case before it left that stop.
    for (const Case& c : cases) {
        ImportGuideText(guide(c.guideStop, c.title));
        FollowGuide(database, now);
        // The stop compared is the recording's own stop, not its padded window. An end that has
        // already passed becomes now less the padding, 10:30 − 2 minutes = 10:28, so the window
        // ends now.
        const Recording recording = ListRecordings(database).front();
        EXPECT_EQ(FormatLocalPattern(recording.Stop, "%H%M"), c.stop) << c.guideStop << " " << c.title;
        // Whatever the new end, the recording stays running.
        EXPECT_EQ(StateName(recording.State), StateName(RecordingState::Running)) << c.guideStop;
    }
}

// A launch claims a recording by token. A second claim against the same scheduled state fails,
// calls with a token that does not hold the launch are ignored, and only the end of the launch
// that holds the recording closes it.
TEST_F(Stores, ALaunchHoldsItsRecordingAndOnlyItsEndClosesIt) {
    ImportList();
    RecordingPlan plan;
    plan.ChannelId = FindChannel(database, "Arte")->Id;
    plan.Title = "a";
    plan.File = folder / "a.mkv";
    const int64_t id = *RecordingWriter(database).Insert(plan);
    const Recording scheduled = *FindRecording(database, id);
    ASSERT_TRUE(ClaimLaunch(database, scheduled, {"first", plan.Stop, folder / "a.log", plan.File, ""}));
    // The second claim passes the same scheduled copy, which no longer matches the stored
    // recording, so it is refused.
    EXPECT_FALSE(ClaimLaunch(database, scheduled, {"second", plan.Stop, folder / "a.log", plan.File, ""}))
        << "one launch at a time";
    RecordProcess(database, id, "first", {1234, 5678});
    // "stale" does not hold the launch, so its process is not recorded, as the checks below show.
    RecordProcess(database, id, "stale", {999, 1});
    Recording running = *FindRecording(database, id);
    EXPECT_EQ(running.State, RecordingState::Running);
    EXPECT_EQ(running.LaunchToken, "first");
    EXPECT_EQ(running.Process->Pid, 1234);
    EXPECT_EQ(running.Process->StartTicks, 5678u);
    EXPECT_EQ(running.Launches, 1);

    // Started again into a file beside the first, with what the first launch recorded.
    running.RecordedMs = 30000;
    running.Restarts = 1;
    // Claiming again from the running copy hands the launch to "again", writing into a (2).mkv
    // beside the first file.
    ASSERT_TRUE(ClaimLaunch(database, running, {"again", plan.Stop, folder / "a.log", folder / "a (2).mkv", ""}));
    Outcome done;
    done.State = RecordingState::Done;
    done.ExitStatus = 0;
    done.Restarts = 2;
    done.Size = 4096;
    done.RecordedMs = 60000;
    // "first" no longer holds the launch, so its end leaves the recording running.
    MarkEnded(database, id, std::string("first"), done);
    EXPECT_EQ(FindRecording(database, id)->State, RecordingState::Running) << "the first launch's end is not the recording's";
    MarkEnded(database, id, std::string("again"), done);
    const Recording ended = *FindRecording(database, id);
    EXPECT_EQ(ended.State, RecordingState::Done);
    EXPECT_FALSE(ended.Process);
    // Two launches were claimed; the stored recorded milliseconds and files come from the outcome
    // of "again".
    EXPECT_EQ(ended.Launches, 2);
    EXPECT_EQ(ended.RecordedMs, 60000);
    // The expected Files holds a (2).mkv alone.
    EXPECT_EQ(ended.Files, std::vector<std::string>{folder / "a (2).mkv"});
}

// The file a launch wrote is known by its identity, kept bit for bit (device numbers use
// every bit), and only for the launch that holds the recording.
TEST_F(Stores, TheIdentityOfARecordingsFileIsKeptForItsLaunch) {
    // No identity is kept before a launch. KeepFileIdentity stores it only under the token that
    // holds the launch.
    ImportList();
    RecordingPlan plan;
    plan.ChannelId = FindChannel(database, "Arte")->Id;
    plan.File = folder / "a.ts";
    const int64_t id = *RecordingWriter(database).Insert(plan);
    EXPECT_FALSE(FindRecording(database, id)->FileKept) << "none before a launch";
    ASSERT_TRUE(ClaimLaunch(database, *FindRecording(database, id), {"first", plan.Stop, folder / "a.log", plan.File, ""}));
    // A device number with the top bit set is outside the signed 64-bit range, so the value must
    // come back unchanged, bit for bit.
    const FileIdentity identity{0xFFFF'FFFF'FFFF'FFF0u, 42};
    KeepFileIdentity(database, id, "first", identity);
    // "stale" does not hold the launch, so {1, 2} is ignored and the first identity stays.
    KeepFileIdentity(database, id, "stale", {1, 2});
    EXPECT_EQ(FindRecording(database, id)->FileKept, identity);
}

// The runner's queries read through an index, however many recordings are done.
TEST_F(Stores, TheRunnersQueriesAreServedByIndexes) {
    // The runner's queries: the next window start, the scheduled recordings whose window has
    // opened by a given time, and the running ones. No rows are needed, since the plan comes from
    // the schema alone.
    const char* queries[] = {
        "SELECT start - pre AS window_start FROM recordings WHERE state = 'scheduled' ORDER BY start - pre LIMIT 1",
        "SELECT r.id FROM recordings r JOIN channels c ON c.id = r.channel_id "
        "WHERE r.state = 'scheduled' AND r.start - r.pre <= 5 ORDER BY r.start - r.pre, r.id",
        "SELECT r.id FROM recordings r JOIN channels c ON c.id = r.channel_id WHERE r.state = 'running'",
    };
    for (const char* query : queries) {
        // Each row of EXPLAIN QUERY PLAN has a "detail" column, and the rows are joined into lines
        // for searching.
        SQLite::Statement plan(database, std::string("EXPLAIN QUERY PLAN ") + query);
        std::string steps;
        while (plan.executeStep()) steps += plan.getColumn("detail").getString() + "\n";
        // "SCAN r" or "SCAN recordings" would mean reading the whole recordings table instead of
        // an index.
        EXPECT_EQ(steps.find("SCAN r\n"), std::string::npos) << query << "\n" << steps;
        EXPECT_EQ(steps.find("SCAN recordings"), std::string::npos) << query << "\n" << steps;
        // "TEMP B-TREE" would mean sorting in a temporary tree, so the ORDER BY must also be
        // served by an index.
        EXPECT_EQ(steps.find("TEMP B-TREE"), std::string::npos) << query << "\n" << steps;
    }
}

}  // namespace
