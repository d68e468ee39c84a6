// Channels as a TV shows them: numbers, logos and categories read and kept at import, the
// order of numbers and names, links made by hand that imports keep, and titles and searches
// written without their case or accents.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "BuiltTexts.h"
#include "scheduler/commands/Commands.h"
#include "scheduler/readers/M3uReader.h"
#include "scheduler/readers/NaturalOrder.h"
#include "scheduler/readers/TimeDisplay.h"
#include "scheduler/store/ChannelStore.h"
#include "scheduler/store/GuideStore.h"
#include "scheduler/store/GuideViews.h"
#include "scheduler/store/ScheduleDatabase.h"
#include "scheduler/store/Settings.h"
#include "scheduler/usecases/AiringStatus.h"
#include "scheduler/usecases/ChannelLinks.h"
#include "scheduler/usecases/Record.h"
#include "scheduler/usecases/Refusal.h"
#include "scheduler/web/LogoFetch.h"
#include "scheduler/web/WebQueries.h"
#include "tests/unit/TemporaryFolder.h"
#include "tests/unit/scheduler/TestTimes.h"

using namespace schedule;
using namespace std::chrono;

namespace {

// An environment lookup that finds no variable, so Record reads nothing from the process
// environment.
const char* NoEnvironment(const char*) { return nullptr; }

// Digit runs compare by value: 5.2 before 5.10, 9 before 10, and "011" (eleven) after 10. Letters
// compare without case or accents, so the accented name sorts among the E names. Where "TMC" and
// "tmc" fold equal, NaturalLess still puts the capital first.
TEST(NaturalOrder, NumbersAsNumbersCaseAndAccentsIgnored) {
    const std::vector<std::string> expected = {"1",       "2",       "5.1",       "5.2",     "5.10",  "9",
                                               "10",      "011",     "100",       "Arte",    "\xC3\x89quipe 21",
                                               "Euronews", "France 2", "France 3", "France 10", "m6",    "TF1",
                                               "tf2",     "TMC",     "tmc"};
    std::vector<std::string> sorted = expected;
    // Reversing first means the sort must actually reorder the list to match.
    std::reverse(sorted.begin(), sorted.end());
    std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
    EXPECT_EQ(sorted, expected);
}

// From the M3U line, tvg-chno becomes Number and tvg-logo becomes Logo.
TEST(ChannelNumbersAndLogos, ReadFromTheListAndTheGuide) {
    const std::vector<ChannelEntry> entries = ReadM3u(
        "#EXTM3U\n#EXTINF:-1 tvg-id=\"tf1.fr\" tvg-chno=\"1\" tvg-logo=\"https://logos.test/tf1.png\",TF1\n"
        "http://127.0.0.1/tf1.ts\n");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Number, "1");
    EXPECT_EQ(entries[0].Logo, "https://logos.test/tf1.png");

    std::vector<GuideChannel> channels;
    std::vector<Programme> programmes;
    const std::string guide =
        "<tv><channel id=\"f2.fr\"><display-name>France 2</display-name><lcn>2</lcn><lcn>902</lcn>"
        "<icon src=\"https://logos.test/f2.png\"/><icon src=\"https://logos.test/other.png\"/></channel>"
        "<programme start=\"20261212200000 +0000\" channel=\"f2.fr\"><title>Journal</title>"
        "<category lang=\"fr\">Information</category><category lang=\"en\">News</category>"
        "<category lang=\"fr\">Information</category></programme></tv>";
    size_t at = 0;
    // The reader pulls the XML through this callback in chunks of at most size bytes. It returns 0
    // once the text runs out. From several lcn and icon elements only the first is kept, and
    // categories repeated across languages are kept once, in their first order.
    ReadXmltv(
        [&](char* buffer, size_t size) {
            const size_t count = std::min(size, guide.size() - at);
            guide.copy(buffer, count, at);
            at += count;
            return count;
        },
        "guide.xml", [&](const GuideChannel& channel) { channels.push_back(channel); },
        [&](const Programme& programme) { programmes.push_back(programme); });
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(channels[0].Number, "2");
    EXPECT_EQ(channels[0].Logo, "https://logos.test/f2.png");
    ASSERT_EQ(programmes.size(), 1u);
    EXPECT_EQ(programmes[0].Categories, (std::vector<std::string>{"Information", "News"}));
}

class ChannelsInTheGuide : public testing::Test {
protected:
    // The zone is fixed at UTC, so local times written with FormatLocalPattern and read back by
    // the guide agree.
    const ScopedTimeZone utc{"UTC0"};
    TemporaryFolder folder;
    SQLite::Database database = OpenScheduleDatabase(folder / "schedule.db");
    const TimePoint now = Now();

    // The XMLTV time form, for example "20261212200000 +0000".
    std::string At(TimePoint time) { return FormatLocalPattern(time, "%Y%m%d%H%M%S %z"); }

    void ImportList() {
        // In these entries the sixth field is the channel number and the seventh the logo. France
        // 10, France 2 and France 3 have neither, and only Arte and France 2 carry a guide id.
        ImportChannels(database, {{"France 10", "", "", "", "http://127.0.0.1/10.ts"},
                                  {"Arte", "arte.fr", "", "", "http://127.0.0.1/arte.ts", "7", "https://logos.test/arte.png"},
                                  {"France 2", "f2.fr", "", "", "http://127.0.0.1/f2.ts"},
                                  {"TF1", "", "", "", "http://127.0.0.1/tf1.ts", "1"},
                                  {"France 3", "", "", "", "http://127.0.0.1/f3.ts"}});
    }

    void ImportGuideFile() {
        // Each programme lasts one hour from now + from. The optional more text is pasted inside
        // the element, for categories, an episode or a description.
        const auto programme = [&](const char* channel, hours from, const char* title, const char* more = "") {
            return "<programme start=\"" + At(now + from) + "\" stop=\"" + At(now + from + 1h) + "\" channel=\"" +
                   channel + "\"><title>" + title + "</title>" + more + "</programme>";
        };
        ImportGuide(database,
                    folder.Write("guide.xml",
                                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><tv>"
                                 "<channel id=\"f2.fr\"><display-name>France 2</display-name><lcn>2</lcn>"
                                 "<icon src=\"https://logos.test/f2.png\"/></channel>"
                                 "<channel id=\"arte.fr\"><display-name>Arte</display-name><lcn>70</lcn></channel>"
                                 "<channel id=\"franceinfo.fr\"><display-name>franceinfo:</display-name></channel>" +
                                     programme("f2.fr", 1h, "T\xC3\xA9l\xC3\xA9matin",
                                               "<category>Magazine</category><category>Info</category>") +
                                     programme("f2.fr", 2h, "T\xC3\xA9l\xC3\xA9" "foot", "<episode-num system=\"onscreen\">S02E05</episode-num>") +
                                     programme("arte.fr", 3h, "Karambolage", "<desc>L'\xC3\xA9" "cole en Allemagne</desc>") +
                                     programme("franceinfo.fr", 1h, "Le 20 heures") + "</tv>"));
    }

    // One text per channel in listed order: number, name, guide id and logo, each separated by one
    // space. Empty fields therefore leave runs of spaces.
    std::vector<std::string> Order() {
        std::vector<std::string> names;
        for (const StoredChannel& channel : ListChannels(database))
            names.push_back(channel.Number + " " + channel.Entry.Name + " " + channel.GuideId + " " + channel.Logo);
        return names;
    }

    AddRequest ByTitle(const std::string& title) {
        AddRequest request;
        request.GuideTitle = title;
        return request;
    }
};

TEST_F(ChannelsInTheGuide, NumbersFromTheListElseTheGuideThenNamesInNaturalOrder) {
    ImportList();
    ImportGuideFile();
    // TF1's number 1 comes from the list. France 2's number 2 and its logo come from the guide,
    // because the list gives neither. Arte keeps the list's 7 and logo over the guide's 70. The
    // unnumbered France 3 and France 10 follow in natural order, 3 before 10.
    EXPECT_EQ(Order(), (std::vector<std::string>{"1 TF1  ", "2 France 2 f2.fr https://logos.test/f2.png",
                                                 "7 Arte arte.fr https://logos.test/arte.png", " France 3  ",
                                                 " France 10  "}));
}

TEST_F(ChannelsInTheGuide, TheGuideShowsEveryChannelInOrderWithCategories) {
    ImportList();
    ImportGuideFile();
    // The last argument maps a logo's address to a local path. The France 2 logo is shown as
    // /logos/3, and Arte's unmapped logo is shown as null.
    const nlohmann::json guide = web::GuideBetween(database, now, now + 6h, now, {{"https://logos.test/f2.png", "/logos/3"}});
    std::vector<std::string> rows;
    for (const auto& channel : guide["channels"])
        rows.push_back(channel["name"].get<std::string>() + ":" + std::to_string(channel["programmes"].size()) + ":" +
                       (channel["logo"].is_null() ? "" : channel["logo"].get<std::string>()));
    // France 2 has its two programmes and Arte its one within six hours. The franceinfo programme
    // has no channel row at all.
    EXPECT_EQ(rows, (std::vector<std::string>{"TF1:0:", "France 2:2:/logos/3", "Arte:1:", "France 3:0:", "France 10:0:"}));
    EXPECT_EQ(guide["channels"][1]["programmes"][0]["categories"], (nlohmann::json{"Magazine", "Info"}));
}

TEST_F(ChannelsInTheGuide, NumbersLogosAndCategoriesAreKeptAndRenewedByImports) {
    ImportList();
    ImportGuideFile();
    ImportGuideFile();
    ImportList();
    // Importing each file twice in any order keeps Arte's list logo.
    EXPECT_EQ(ListChannels(database)[2].Logo, "https://logos.test/arte.png");
    ImportChannels(database, {{"Arte", "arte.fr", "", "", "http://127.0.0.1/arte.ts", "", ""}});
    // The list no longer numbers Arte: the guide's number and no logo.
    EXPECT_EQ(Order()[2], "70 Arte arte.fr ");
    // Categories survive the re-import unchanged and not doubled, in guide order.
    const auto programmes = ProgrammesBetween(database, now, now + 6h);
    const auto matin = std::find_if(programmes.begin(), programmes.end(), [](const GuideProgramme& p) { return p.Title == "T\xC3\xA9l\xC3\xA9matin"; });
    ASSERT_NE(matin, programmes.end());
    EXPECT_EQ(matin->Categories, (std::vector<std::string>{"Magazine", "Info"}));
}

TEST_F(ChannelsInTheGuide, LinksAndUnlinksByHandSurviveImports) {
    ImportList();
    ImportGuideFile();
    // The channel is found by name without regard to case, and the guide channel by its display
    // name, which resolves to franceinfo.fr.
    LinkChannel(database, "france 3", "franceinfo:");
    UnlinkChannel(database, "Arte");
    // Two rounds of both imports must not undo either change.
    for (int round = 0; round < 2; ++round) {
        ImportGuideFile();
        ImportList();
    }
    std::map<std::string, std::string> links;
    for (const StoredChannel& channel : ListChannels(database)) links[channel.Entry.Name] = channel.GuideId;
    EXPECT_EQ(links["France 3"], "franceinfo.fr");
    EXPECT_EQ(links["Arte"], "") << "its tvg-id would link it again";
    EXPECT_EQ(links["France 2"], "f2.fr");

    // A channel linked by hand to another guide channel takes its programmes from that one alone.
    LinkChannel(database, "France 2", "arte.fr");
    ImportGuideFile();
    links.clear();
    for (const StoredChannel& channel : ListChannels(database)) links[channel.Entry.Name] = channel.GuideId;
    // The hand link replaces France 2's own tvg-id link to f2.fr, and the guide import keeps it.
    EXPECT_EQ(links["France 2"], "arte.fr");
}

TEST_F(ChannelsInTheGuide, LinkingRefusesWhatItDoesNotKnow) {
    ImportList();
    ImportGuideFile();
    // An unknown channel and an unknown guide channel must each be refused as NotFound, and
    // neither may link.
    for (const auto& [channel, guideChannel] : std::vector<std::pair<std::string, std::string>>{
             {"Nowhere", "f2.fr"}, {"France 3", "nowhere.fr"}}) {
        try {
            LinkChannel(database, channel, guideChannel);
            ADD_FAILURE() << channel << " -> " << guideChannel << " was linked";
        } catch (const Refusal& refusal) {
            EXPECT_EQ(refusal.Kind, RefusalKind::NotFound);
        }
    }
}

TEST_F(ChannelsInTheGuide, SearchFoldsCaseAndAccentsInTitlesSubTitlesAndDescriptions) {
    ImportList();
    ImportGuideFile();
    // Matching folds case and accents in the query and in the text. The upper-case, unaccented
    // "TELE" finds both accented titles, and an accented query finds Karambolage through its
    // description.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"TELE", {"T\xC3\xA9l\xC3\xA9matin", "T\xC3\xA9l\xC3\xA9" "foot"}},
        {"\xC3\xA9" "cole", {"Karambolage"}},
        {"Matin", {"T\xC3\xA9l\xC3\xA9matin"}},
        {"20 heures", {}},  // on a guide channel linked to no channel
        {"absent", {}},
    };
    for (const auto& [text, titles] : cases) {
        std::vector<std::string> found;
        // At most 10 results, from programmes not over at now. The two matches for TELE come back
        // in their order of airing, +1 h before +2 h.
        for (const GuideProgramme& programme : SearchProgrammes(database, text, now, 10)) found.push_back(programme.Title);
        EXPECT_EQ(found, titles) << text;
    }
}

TEST_F(ChannelsInTheGuide, TheSearchCommandShowsChannelTimeAndEpisode) {
    ImportList();
    ImportGuideFile();
    std::ostringstream out;
    SearchCommand(database, "telefoot", EnglishTexts(), out);
    // The row puts channel, title and episode apart by two spaces. Its time is written relative to
    // now by FormatNearNow.
    EXPECT_NE(out.str().find("France 2  T\xC3\xA9l\xC3\xA9" "foot  S02E05"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find(FormatNearNow(now + 2h, now)), std::string::npos) << out.str();
}

TEST_F(ChannelsInTheGuide, AddByGuideTakesTheOneTitleASearchFoldingNamesElseNamesTheCandidates) {
    // Record needs a recording folder set before it can add anything.
    WriteSetting(database, "folder", folder.Path());
    ImportList();
    ImportGuideFile();
    // A title search folding case and accents must match exactly one programme before Record adds
    // it.
    const RecordOutcome one = Record(database, ByTitle("KARAMBOLAGE"), NoEnvironment, now);
    EXPECT_EQ(one.Added.size(), 1u);
    const RecordOutcome folded = Record(database, ByTitle("telematin"), NoEnvironment, now);
    EXPECT_EQ(folded.Added.size(), 1u);
    try {
        // "tele" matches two titles, so nothing is added. The refusal names both candidates, each
        // in quotes.
        Record(database, ByTitle("tele"), NoEnvironment, now);
        ADD_FAILURE() << "two titles hold \"tele\"";
    } catch (const Refusal& refusal) {
        EXPECT_NE(std::string(refusal.what()).find("\"T\xC3\xA9l\xC3\xA9" "foot\", \"T\xC3\xA9l\xC3\xA9matin\""), std::string::npos)
            << refusal.what();
    }
}

}  // namespace

namespace {

// The type is judged only from the leading bytes. PNG, JPEG, GIF and WEBP are accepted. SVG, HTML,
// a RIFF file that is not WEBP, and empty bytes all give "", so the logo is not kept.
TEST(Logos, KeptOnlyWhenTheBytesAreARasterImage) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "image/png"},
        {"\xFF\xD8\xFF\xE0", "image/jpeg"},
        {"GIF89a\x01", "image/gif"},
        {std::string("RIFF\x24\0\0\0WEBPVP8 ", 16), "image/webp"},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\"><script>", ""},
        {"<!DOCTYPE html><p>not found", ""},
        {std::string("RIFF\x24\0\0\0WAVEfmt ", 16), ""},
        {"", ""},
    };
    for (const auto& [head, type] : cases) EXPECT_EQ(web::ImageTypeOf(head), type) << head;
}

TEST_F(ChannelsInTheGuide, TheProgrammeDialogSaysWhatIsPlannedAndWhatItGivesWayTo) {
    WriteSetting(database, "folder", folder.Path());
    // A single tuner, so two recordings at the same time conflict.
    WriteSetting(database, "max-parallel", "1");
    ImportList();
    ImportGuideFile();
    // Téléfoot on France 2 at +2 h, and a recording by hand on TF1 at the same time, added first.
    AddRequest byHand;
    byHand.Channel = "TF1";
    // The hand recording's start is written in local time, which is UTC here, exactly two hours
    // from now.
    byHand.Start = FormatLocalPattern(now + 2h, "%Y-%m-%d %H:%M:%S");
    byHand.Duration = "1h";
    Record(database, byHand, NoEnvironment, now);
    // Before it is planned, the airing reports no recording.
    const int64_t foot = SearchProgrammes(database, "telefoot", now, 1).at(0).Id;
    EXPECT_FALSE(StatusOfAiring(database, foot, now).Planned);
    // Planned after the TF1 recording of equal priority, so this later-added one gives way.
    const RecordOutcome planned = Record(database, ByTitle("T\xC3\xA9l\xC3\xA9" "foot"), NoEnvironment, now);
    const AiringStatus status = StatusOfAiring(database, foot, now);
    ASSERT_TRUE(status.Planned);
    EXPECT_EQ(status.Planned->Id, planned.Added.at(0));
    EXPECT_TRUE(status.GivesWay);
    ASSERT_EQ(status.GivesWayTo.size(), 1u);
    // GivesWayTo names the recording that holds the tuner, found by its channel.
    EXPECT_EQ(status.GivesWayTo[0].ChannelName, "TF1");
}

}  // namespace
