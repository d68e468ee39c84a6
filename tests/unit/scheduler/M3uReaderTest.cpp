/*
 * Checks how M3U channel lists are read into entries of name, guide id, guide name, group and
 * address, and how TextEncoding tells UTF-8 from Windows-1252 and converts the latter.
 */
#include <gtest/gtest.h>

#include "platform/CodePage.h"
#include "scheduler/readers/M3uReader.h"
#include "scheduler/readers/TextEncoding.h"

using namespace schedule;

namespace {

// A leading byte-order mark and the header's attributes are skipped; the name is the text after
// the comma, trimmed, or the tvg-name when that is empty, and a comma inside a quoted attribute
// does not end the attributes.
TEST(M3uReader, ReadsAnIptvList) {
    const std::string list =
        "\xEF\xBB\xBF#EXTM3U url-tvg=\"http://example.invalid/guide.xml\"\n"
        "#EXTINF:-1 tvg-id=\"france2.fr\" tvg-name=\"France 2\" group-title=\"G\xC3\xA9n\xC3\xA9raliste\",France 2 HD\n"
        "http://127.0.0.1:8080/f2.ts\n"
        "#EXTINF:-1 tvg-id=\"a,b\" group-title=\"Culture\" ,  Arte \n"
        "#EXTVLCOPT:http-user-agent=Velmora\n"
        "#EXTVLCOPT:network-caching=1000\n"
        "\n"
        "http://127.0.0.1:8080/arte.ts\n"
        "#EXTINF:-1 tvg-name=\"Only Tvg Name\",\n"
        "udp://@239.0.0.1:1234\n"
        "#EXTINF:-1,No address\n"
        "#EXTINF:0,Last\n"
        "rtp://@239.0.0.2:5004";
    // Option lines between an #EXTINF and its address are appended to the address after CRLF, and
    // blank lines are ignored; an entry followed by another #EXTINF before any address is dropped,
    // and the last address needs no newline.
    const std::vector<ChannelEntry> expected = {
        {"France 2 HD", "france2.fr", "France 2", "G\xC3\xA9n\xC3\xA9raliste", "http://127.0.0.1:8080/f2.ts"},
        {"Arte", "a,b", "", "Culture",
         "http://127.0.0.1:8080/arte.ts\r\n#EXTVLCOPT:http-user-agent=Velmora\r\n#EXTVLCOPT:network-caching=1000"},
        {"Only Tvg Name", "", "Only Tvg Name", "", "udp://@239.0.0.1:1234"},
        {"Last", "", "", "", "rtp://@239.0.0.2:5004"},
    };
    EXPECT_EQ(ReadM3u(list), expected);
}

TEST(M3uReader, ReadsKellomarPresetsInWindows1252WithTheirOptions) {
    const std::string options =
        "#EXTVLCOPT:dshow-vdev=Carte TV WDM\r\n"
        "#EXTVLCOPT:dshow-adev=Entr\xE9" "e audio WDM\r\n"
        "#EXTVLCOPT:dshow-tuner-channel=24";
    const std::string list = "#EXTM3U\r\n#EXTINF:0,000 - Cha\xEEne 3\r\n" + options + "\r\ndshow://\r\n"
                             "#EXTINF:0,000 - Nouveau\r\n#EXTVLCOPT:dshow-caching=200\r\ndshow://\r\n";
    const std::vector<ChannelEntry> entries = ReadM3u(list);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].Name, "0,000 - Cha\xC3\xAEne 3");
    EXPECT_EQ(entries[0].Address, "dshow://\r\n" + ToUtf8(options));
    EXPECT_EQ(entries[1].Name, "0,000 - Nouveau");
    EXPECT_EQ(entries[1].Address, "dshow://\r\n#EXTVLCOPT:dshow-caching=200");
}

// Attributes written after the comma are read, and the name is what follows the next comma after
// them; a comma with no attributes before it, as in the third entry, stays part of the name, and a
// carriage return inside a name becomes a space.
TEST(M3uReader, AttributesAfterTheCommaAreReadAsPlayersDoAndNamesKeepToOneLine) {
    const std::string list =
        "#EXTM3U\n"
        "#EXTINF:-1,tvg-id=\"one.cn\" tvg-name=\"One\" group-title=\"\xE5\xA4\xAE\xE8\xA7\x86\",\xE7\xAC\xAC\xE4\xB8\x80\xE5\x8F\xB0 HD\n"
        "http://127.0.0.1/one.m3u8\n"
        "#EXTINF:-1 tvg-id=\"two.fr\",group-title=\"Info\" , Deux\n"
        "http://127.0.0.1/two.ts\n"
        "#EXTINF:-1 tvg-id=\"three.fr\",Trois, la cha\xC3\xAEne\n"
        "http://127.0.0.1/three.ts\n"
        "#EXTINF:0,Quatre\rcinq\n"
        "http://127.0.0.1/four.ts\n";
    const std::vector<ChannelEntry> expected = {
        {"\xE7\xAC\xAC\xE4\xB8\x80\xE5\x8F\xB0 HD", "one.cn", "One", "\xE5\xA4\xAE\xE8\xA7\x86",
         "http://127.0.0.1/one.m3u8"},
        {"Deux", "two.fr", "", "Info", "http://127.0.0.1/two.ts"},
        {"Trois, la cha\xC3\xAEne", "three.fr", "", "", "http://127.0.0.1/three.ts"},
        {"Quatre cinq", "", "", "", "http://127.0.0.1/four.ts"},
    };
    EXPECT_EQ(ReadM3u(list), expected);
}

// An empty list, a header alone, or an address with no #EXTINF before it makes no entry.
TEST(M3uReader, AListWithoutEntriesGivesNothing) {
    EXPECT_TRUE(ReadM3u("").empty());
    EXPECT_TRUE(ReadM3u("#EXTM3U\r\n").empty());
    EXPECT_TRUE(ReadM3u("http://127.0.0.1/orphan.ts\n").empty());
}

// Valid UTF-8 of one to four bytes a character is accepted; truncated sequences, a lone
// continuation byte and forms the UTF-8 standard forbids are not, and such text is taken as
// Windows-1252.
TEST(TextEncoding, TellsUtf8FromWindows1252) {
    struct Case {
        const char* text;
        bool utf8;
    } cases[] = {
        {"plain", true},          {"Cha\xC3\xAEne", true},  {"\xE2\x82\xAC", true},     {"\xF0\x9F\x93\xBA", true},
        {"Cha\xEEne", false},     {"\xC3", false},          {"\xC0\xAF", false},        {"\xED\xA0\x80", false},
        {"\xF4\x90\x80\x80", false}, {"\xE2\x82", false},   {"\x80", false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::IsUtf8(c.text), c.utf8) << c.text;
    // ToUtf8 converts Windows-1252 bytes and drops a leading byte-order mark from text already in
    // UTF-8.
    EXPECT_EQ(ToUtf8("Entr\xE9" "e \x80"), "Entr\xC3\xA9" "e \xE2\x82\xAC");
    EXPECT_EQ(ToUtf8("\xEF\xBB\xBF" "Entr\xC3\xA9" "e"), "Entr\xC3\xA9" "e");
}

}  // namespace
