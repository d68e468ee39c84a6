/*
 * Tests the streaming XMLTV reader. ReadGuide hands a guide over a few bytes at a time and
 * collects every channel and programme passed to the two sinks, along with the counts ReadXmltv
 * returns. The cases cover entities, time offsets, episode numbers, unreadable times counted with
 * their line, refusal of what is no guide, and the cutting of long texts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "scheduler/readers/XmltvReader.h"
#include "tests/unit/scheduler/TestTimes.h"

using namespace schedule;

namespace {

struct Read {
    std::vector<GuideChannel> channels;
    std::vector<Programme> programmes;
    GuideReadCounts counts;
};

// The guide handed over `chunk` bytes at a time, so that texts and tags are cut anywhere.
Read ReadGuide(const std::string& guide, size_t chunk = 7) {
    Read read;
    size_t at = 0;
    read.counts = ReadXmltv(
        [&](char* buffer, size_t size) {
            // Gives the least of the space offered, the chunk and what remains, and returns 0 once
            // the whole guide has been handed over.
            const size_t count = std::min({size, chunk, guide.size() - at});
            std::memcpy(buffer, guide.data() + at, count);
            at += count;
            return count;
        },
        "guide.xml", [&](const GuideChannel& channel) { read.channels.push_back(channel); },
        [&](const Programme& programme) { read.programmes.push_back(programme); });
    return read;
}

std::string Guide(const std::string& body) { return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n" + body + "</tv>\n"; }

TEST(XmltvReader, ReadsChannelsAndProgrammesAcrossChunks) {
    const Read read = ReadGuide(Guide(
        "<channel id=\"a.tv\"><display-name lang=\"mn\">\xD0\x93\xD1\x8D\xD1\x80 \xD0\x91\xD2\xAF\xD0\xBB</display-name>"
        "<display-name>A &amp; B</display-name><icon src=\"x\"/></channel>\n"
        "<programme start=\"20261225200000 +01:00\" stop=\"20261225210000 BST\" channel=\"a.tv\">"
        "<title lang=\"fr\">Le &lt;journal&gt;</title><title lang=\"en\">The news</title>"
        "<sub-title>Part</sub-title><desc>About</desc><new/></programme>\n"));
    ASSERT_EQ(read.channels.size(), 1u);
    EXPECT_EQ(read.channels[0].Id, "a.tv");
    // Both display names are kept in order, with &amp; decoded; the icon adds nothing.
    EXPECT_EQ(read.channels[0].DisplayNames,
              (std::vector<std::string>{"\xD0\x93\xD1\x8D\xD1\x80 \xD0\x91\xD2\xAF\xD0\xBB", "A & B"}));
    ASSERT_EQ(read.programmes.size(), 1u);
    const Programme& programme = read.programmes[0];
    // Both times are read at UTC+1: 20:00 gives 19:00 UTC and 21:00 gives 20:00 UTC.
    EXPECT_EQ(programme.Start, Utc(2026, 12, 25, 19, 0));
    EXPECT_EQ(programme.Stop, Utc(2026, 12, 25, 20, 0));
    // The first title is the one kept, with &lt; and &gt; decoded; the English title after it is
    // ignored.
    EXPECT_EQ(programme.Title, "Le <journal>");
    EXPECT_EQ(programme.SubTitle, "Part");
    EXPECT_EQ(programme.Description, "About");
    // <new/> sets New; without <previously-shown/>, PreviouslyShown stays false.
    EXPECT_TRUE(programme.New);
    EXPECT_FALSE(programme.PreviouslyShown);
}

// xmltv_ns counts from zero, so "1.13" is season 2, episode 14. It wins over onscreen even when
// partial (".4." gives episode 5 and no season, not S9E9), and the onscreen text is still kept.
// Onscreen numbers are used only without xmltv_ns, and dd_progid is ignored.
TEST(XmltvReader, EpisodesPreferXmltvNsThenOnscreen) {
    struct Case {
        const char* numbers;
        std::optional<int> season, episode;
        const char* onscreen;
    } cases[] = {
        {"<episode-num system=\"dd_progid\">EP0123.0045</episode-num><episode-num system=\"xmltv_ns\">1.13.0/1</episode-num>",
         2, 14, ""},
        {"<episode-num system=\"onscreen\">S05E01</episode-num><episode-num system=\"xmltv_ns\">1.13.</episode-num>", 2, 14,
         "S05E01"},
        {"<episode-num system=\"onscreen\">Ep. 7</episode-num>", std::nullopt, 7, "Ep. 7"},
        {"<episode-num system=\"xmltv_ns\">.4.</episode-num><episode-num system=\"onscreen\">S9E9</episode-num>",
         std::nullopt, 5, "S9E9"},
        {"<episode-num system=\"dd_progid\">EP0123.0045</episode-num>", std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        // Every case also carries <previously-shown/>, which must set PreviouslyShown.
        const Read read = ReadGuide(Guide(std::string("<programme start=\"20261225200000\" channel=\"a\"><title>T</title>") +
                                          c.numbers + "<previously-shown/></programme>"));
        ASSERT_EQ(read.programmes.size(), 1u) << c.numbers;
        EXPECT_EQ(read.programmes[0].Episode.Season, c.season) << c.numbers;
        EXPECT_EQ(read.programmes[0].Episode.Episode, c.episode) << c.numbers;
        EXPECT_EQ(read.programmes[0].Episode.Onscreen, c.onscreen) << c.numbers;
        EXPECT_TRUE(read.programmes[0].PreviouslyShown);
    }
}

TEST(XmltvReader, UnreadableTimesAreCountedWithTheirLine) {
    const Read read = ReadGuide(Guide(
        "<programme start=\"20261225200000 +0100\" channel=\"a\"><title>Kept</title></programme>\n"
        "<programme start=\"2026-12-25 20:00\" channel=\"a\"><title>Bad start</title></programme>\n"
        "<programme start=\"20261225210000 +0100\" stop=\"20261225220000 +1500\" channel=\"a\"><title>Bad stop</title></programme>\n"
        "<programme start=\"20261225230000\" channel=\"a\"></programme>\n"));
    EXPECT_EQ(read.counts.programmes, 2u);
    EXPECT_EQ(read.counts.unreadableStarts, 1u);
    EXPECT_EQ(read.counts.unreadableStops, 1u);
    EXPECT_EQ(read.counts.withoutTitle, 1u);
    ASSERT_EQ(read.counts.firstUnreadable.size(), 2u);
    EXPECT_EQ(read.counts.firstUnreadable[0].Line, 4u);
    EXPECT_EQ(read.counts.firstUnreadable[0].Text, "2026-12-25 20:00");
    EXPECT_EQ(read.counts.firstUnreadable[1].Line, 5u);
    // programmes[1] is the "Bad stop" one, kept with an empty Stop.
    EXPECT_FALSE(read.programmes[1].Stop) << "a programme with an unreadable stop is kept without it";
}

TEST(XmltvReader, RefusesWhatIsNoGuide) {
    // A root other than <tv>, and empty input, are both refused.
    EXPECT_THROW(ReadGuide("<?xml version=\"1.0\"?><profiles/>"), GuideReadError);
    EXPECT_THROW(ReadGuide(""), GuideReadError);
    try {
        ReadGuide(Guide("<programme start=\"1\" channel=\"a\"><title>T</programme>"));
        FAIL() << "a mismatched tag is refused";
    } catch (const GuideReadError& error) {
        EXPECT_NE(std::string(error.what()).find("guide.xml: mismatched tag at line 3"), std::string::npos) << error.what();
    }
}

// Chunks of 4096 bytes make the description arrive in many pieces, and the text three times
// kLongestText is cut to exactly kLongestText bytes.
TEST(XmltvReader, LongTextsAreCut) {
    const Read read = ReadGuide(
        Guide("<programme start=\"20261225200000\" channel=\"a\"><title>T</title><desc>" + std::string(kLongestText * 3, 'x') +
              "</desc></programme>"),
        4096);
    ASSERT_EQ(read.programmes.size(), 1u);
    EXPECT_EQ(read.programmes[0].Description.size(), kLongestText);
}

// xmltv_ns is zero-based: "1.13.0/2" is season 2, episode 14, part 1, and "2022.36.0" is 2023, 37,
// 1. Spaces are allowed, and a season too large to read is dropped while the episode is kept. In
// onscreen text "4x07" wins over "Saison 3".
TEST(EpisodeNumber, ReadsTheFormsGuidesUse) {
    struct Case {
        const char* text;
        bool onscreen;
        std::optional<int> season, episode, part;
    } cases[] = {
        {"1.13.0/2", false, 2, 14, 1},
        {" 0 . 4 / 10 . ", false, 1, 5, std::nullopt},
        {"..0/2", false, std::nullopt, std::nullopt, 1},
        {"2022.36.0", false, 2023, 37, 1},
        {"", false, std::nullopt, std::nullopt, std::nullopt},
        {"99999999999.1.", false, std::nullopt, 2, std::nullopt},
        {"S02E14", true, 2, 14, std::nullopt},
        {"s2 e14", true, 2, 14, std::nullopt},
        {"Saison 3, 4x07", true, 4, 7, std::nullopt},
        {"Ep. 12", true, std::nullopt, 12, std::nullopt},
        {"Episode", true, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const EpisodeNumber number = c.onscreen ? ParseOnscreen(c.text) : ParseXmltvNs(c.text);
        EXPECT_EQ(number.Season, c.season) << c.text;
        EXPECT_EQ(number.Episode, c.episode) << c.text;
        EXPECT_EQ(number.Part, c.part) << c.text;
    }
    // Numbers are padded to two digits, a missing season is left out, and with no episode the
    // label is empty.
    EXPECT_EQ(EpisodeLabel(2, 14), "S02E14");
    EXPECT_EQ(EpisodeLabel(std::nullopt, 7), "E07");
    EXPECT_EQ(EpisodeLabel(std::nullopt, std::nullopt), "");
}

}  // namespace
