#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "PlaylistFiles.h"
#include "tuner/PresetList.h"

namespace {

using tuner_test::DefaultDescription;
using tuner_test::Describe;
using tuner_test::ListedCount;

// Loads `bytes` as a playlist into a fresh list.
class Loaded {
public:
    // The folder and list members are built before this body runs, so the file is written into a
    // live folder. Load runs once here, and its result is kept for Ok.
    explicit Loaded(const std::string& bytes) {
        std::string path = (m_folder / "Tuner.m3u");
        WriteBytes(path, bytes);
        m_loaded = m_list.Load(path.c_str());
    }
    bool Ok() const { return m_loaded; }
    const CPresetList& List() const { return m_list; }

private:
    TemporaryFolder m_folder;
    CPresetList m_list;
    bool m_loaded = false;
};

// Each lambda edits a preset fresh from InitPreset. A case with an empty lambda therefore asserts
// that its lines leave every field at its default.
struct OptionCase {
    const char* lines;  // the body of one entry, lines separated by CR LF
    std::function<void(CapturePreset&)> expected;  // what the lines change in a default preset
};

// Ninety-eight characters, longer than any of the three text fields it is loaded into.
const std::string kLong = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz";

// The cases show the expected matching rules. "#EXTVLCOPT:" and "dshow" are matched in any case,
// while the key text after them is case-sensitive ("dshow-CACHING" does nothing). The character
// after "dshow" is not checked, and trailing key letters are checked only partly ("cazzzzz" acts
// as caching, "cornichon" as config). A key with no '=' directly after it still sets its field:
// caching and tuner-input become -1, while fps and the input/output fields go back to their
// InitPreset values. An empty or unreadable value after '=' gives 0. Channel 99999999999 keeps its
// low 32 bits: 99999999999 - 23 * 2^32 = 1215752191.
TEST(PlaylistRead, EachOptionLineSetsItsOwnField) {
    const OptionCase cases[] = {
        {"#EXTINF:0,000 - Nouveau", [](CapturePreset&) {}},
        {"#EXTINF:123,Titre, avec virgule", [](CapturePreset& p) { std::strcpy(p.szName, "123,Titre, avec virgule"); }},
        {"#extinf:Nom", [](CapturePreset& p) { std::strcpy(p.szName, "Nom"); }},
        {"#EXTINF:", [](CapturePreset& p) { p.szName[0] = '\0'; }},
        {"#EXTVLCOPT:dshow-vdev=WinTV Capture", [](CapturePreset& p) { std::strcpy(p.szVDev, "WinTV Capture"); }},
        {"#EXTVLCOPT:dshow-adev=Entr\xE9" "e ligne", [](CapturePreset& p) { std::strcpy(p.szADev, "Entr\xE9" "e ligne"); }},
        {"#EXTVLCOPT:dshow-vdev=A\r\n#EXTVLCOPT:dshow-vdev=", [](CapturePreset&) {}},
        {"#EXTVLCOPT:dshow-vdevice=A", [](CapturePreset&) {}},
        {"#EXTVLCOPT:dshow-adev:A", [](CapturePreset&) {}},
        {"#EXTVLCOPT:dshow-size=720x576", [](CapturePreset&) {}},
        {"#EXTVLCOPT:dshow-chroma=YUY2", [](CapturePreset&) {}},
        {"#EXTVLCOPT:dshow-caching=300", [](CapturePreset& p) { p.nCaching = 300; }},
        {"#extvlcopt:DSHOW-caching=300", [](CapturePreset& p) { p.nCaching = 300; }},
        {"#EXTVLCOPT:dshow-caching=300ms", [](CapturePreset& p) { p.nCaching = 300; }},
        {"#EXTVLCOPT:dshow-caching = 300", [](CapturePreset& p) { p.nCaching = -1; }},
        {"#EXTVLCOPT:dshow-caching", [](CapturePreset& p) { p.nCaching = -1; }},
        {"#EXTVLCOPT:dshow-caching=", [](CapturePreset& p) { p.nCaching = 0; }},
        {"#EXTVLCOPT:dshow-caching=+300", [](CapturePreset& p) { p.nCaching = 0; }},
        {"#EXTVLCOPT:dshow-caching= 300", [](CapturePreset& p) { p.nCaching = 0; }},
        {"#EXTVLCOPT:dshow-caching=-45", [](CapturePreset& p) { p.nCaching = -45; }},
        {"#EXTVLCOPT:dshow-caching=--4", [](CapturePreset& p) { p.nCaching = 0; }},
        {"#EXTVLCOPT:dshow-CACHING=300", [](CapturePreset&) {}},
        {"#EXTVLCOPT:dshow-cazzzzz=250", [](CapturePreset& p) { p.nCaching = 250; }},
        {"#EXTVLCOPT:dshowXcaching=5", [](CapturePreset& p) { p.nCaching = 5; }},
        {" #EXTVLCOPT:dshow-caching=5", [](CapturePreset&) {}},
        {"#EXTVLCOPT: dshow-caching=5", [](CapturePreset&) {}},
        {"#EXTVLCOPT:dshow-cornichon", [](CapturePreset& p) { p.bConfig = 1; }},
        {"#EXTVLCOPT:dshow-config", [](CapturePreset& p) { p.bConfig = 1; }},
        {"#EXTVLCOPT:dshow-tuner", [](CapturePreset& p) { p.bTuner = 1; }},
        {"#EXTVLCOPT:dshow-tuner ", [](CapturePreset&) {}},
        {"#EXTVLCOPT:dshow-tuner\r\n#EXTVLCOPT:dshow-config\r\n#EXTVLCOPT:no-dshow-config",
         [](CapturePreset& p) { p.bTuner = 1; }},
        {"#EXTVLCOPT:dshow-tuner\r\n#EXTVLCOPT:dshow-config\r\n#EXTVLCOPT:no-dshow-tuner",
         [](CapturePreset& p) { p.bConfig = 1; }},
        {"#EXTVLCOPT:dshow-tuner\r\n#EXTVLCOPT:dshow-config\r\n#EXTVLCOPT:NO-DSHOW-tuner",
         [](CapturePreset& p) { p.bConfig = 1; }},
        {"#EXTVLCOPT:dshow-tuner\r\n#EXTVLCOPT:dshow-config\r\n#EXTVLCOPT:no-dshow-Tuner\r\n#EXTVLCOPT:no-dshow-x",
         [](CapturePreset& p) { p.bConfig = p.bTuner = 1; }},
        {"#EXTVLCOPT:dshow-fps=29.969999", [](CapturePreset& p) { p.fFps = 29.97f; }},
        {"#EXTVLCOPT:dshow-fps=25", [](CapturePreset& p) { p.fFps = 25.0f; }},
        {"#EXTVLCOPT:dshow-fps=  12.5e1xyz", [](CapturePreset& p) { p.fFps = 125.0f; }},
        {"#EXTVLCOPT:dshow-fps=-.5", [](CapturePreset& p) { p.fFps = -0.5f; }},
        {"#EXTVLCOPT:dshow-fps=25,5", [](CapturePreset& p) { p.fFps = 25.0f; }},
        {"#EXTVLCOPT:dshow-fps=abc", [](CapturePreset&) {}},
        // What the dialog would refuse to take back reads as nothing convertible does.
        {"#EXTVLCOPT:dshow-fps=1e39", [](CapturePreset&) {}},
        {"#EXTVLCOPT:dshow-fps=-3.5e38", [](CapturePreset&) {}},
        {"#EXTVLCOPT:dshow-fps=inf", [](CapturePreset&) {}},
        {"#EXTVLCOPT:dshow-fps=-infinity", [](CapturePreset&) {}},
        {"#EXTVLCOPT:dshow-fps=nan", [](CapturePreset&) {}},
        {"#EXTVLCOPT:dshow-fps=3.4e38", [](CapturePreset& p) { p.fFps = 3.4e38f; }},
        {"#EXTVLCOPT:dshow-fps=25\r\n#EXTVLCOPT:dshow-fps", [](CapturePreset&) {}},
        {"#EXTVLCOPT:dshow-fps=25\r\n#EXTVLCOPT:dshow-fps:30", [](CapturePreset&) {}},
        {"#EXTVLCOPT:dshow-tuner-channel=6", [](CapturePreset& p) { p.nTunerChannel = 6; }},
        {"#EXTVLCOPT:dshow-tuner-channel=99999999999", [](CapturePreset& p) { p.nTunerChannel = 1215752191; }},
        {"#EXTVLCOPT:dshow-tuner-country=-2147483648", [](CapturePreset& p) { p.nTunerCountry = INT32_MIN; }},
        {"#EXTVLCOPT:dshow-tuner-country=", [](CapturePreset& p) { p.nTunerCountry = 0; }},
        {"#EXTVLCOPT:dshow-tuner-cxxxxxx=6", [](CapturePreset&) {}},
        {"#EXTVLCOPT:dshow-tuner-input=2", [](CapturePreset& p) { p.nTunerInput = 2; }},
        {"#EXTVLCOPT:dshow-tuner-input:2", [](CapturePreset& p) { p.nTunerInput = -1; }},
        {"#EXTVLCOPT:dshow-video-input=2", [](CapturePreset& p) { p.nVideoInput = 2; }},
        {"#EXTVLCOPT:dshow-audio-input=3", [](CapturePreset& p) { p.nAudioInput = 3; }},
        {"#EXTVLCOPT:dshow-video-output=4", [](CapturePreset& p) { p.nVideoOutput = 4; }},
        {"#EXTVLCOPT:dshow-audio-output=5", [](CapturePreset& p) { p.nAudioOutput = 5; }},
        {"#EXTVLCOPT:dshow-audio-input=7\r\n#EXTVLCOPT:dshow-audio-input", [](CapturePreset&) {}},
        {"#EXTVLCOPT:dshow-video-output=0\r\n#EXTVLCOPT:dshow-video-output =0", [](CapturePreset&) {}},
        {"#EXTVLCOPT:dshow-", [](CapturePreset&) {}},
        {"#EXTVLCOPT:dshow-xyz=1", [](CapturePreset&) {}},
        {"#EXTVLCOPT:dshow-a", [](CapturePreset&) {}},
        {"#EXTVLCOPT:dshow-t", [](CapturePreset&) {}},
    };
    // Each case is wrapped in a header and one closing line. Exactly one preset should be listed,
    // and the draft should stay at its defaults.
    for (const OptionCase& c : cases) {
        Loaded loaded(std::string("#EXTM3U\r\n") + c.lines + "\r\ndshow://\r\n");
        ASSERT_TRUE(loaded.Ok());
        ASSERT_EQ(ListedCount(loaded.List()), 1) << c.lines;
        CapturePreset expected;
        CPresetList::InitPreset(&expected);
        c.expected(expected);
        EXPECT_EQ(Describe(*loaded.List().At(0)), Describe(expected)) << c.lines;
        EXPECT_EQ(Describe(*loaded.List().Last()), DefaultDescription()) << c.lines;
    }
}

// Each text keeps only its first 31, 87 and 83 characters. Caching stays at its default of 200, so
// the overlong lines spill into no other field.
TEST(PlaylistRead, TextsLongerThanTheirFieldsAreCutToFit) {
    Loaded loaded("#EXTM3U\r\n#EXTINF:" + kLong + "\r\n#EXTVLCOPT:dshow-vdev=" + kLong + "\r\n#EXTVLCOPT:dshow-adev=" + kLong +
                  "\r\ndshow://\r\n");
    const CapturePreset& preset = *loaded.List().At(0);
    EXPECT_EQ(std::string(preset.szName), kLong.substr(0, 31));
    EXPECT_EQ(std::string(preset.szVDev), kLong.substr(0, 87));
    EXPECT_EQ(std::string(preset.szADev), kLong.substr(0, 83));
    EXPECT_EQ(preset.nCaching, 200);
}

// The header must be the whole first line, matched in any case. With a byte-order mark, a space or
// extra characters, Load still returns true but lists nothing and leaves the draft at its
// defaults.
TEST(PlaylistRead, TheFirstLineMustBeTheHeaderInAnyCase) {
    struct Case {
        const char* firstLine;
        int listed;
    } cases[] = {
        {"#EXTM3U", 1}, {"#extm3u", 1}, {"#ExTm3U", 1},
        {"\xEF\xBB\xBF#EXTM3U", 0}, {" #EXTM3U", 0}, {"#EXTM3U ", 0}, {"#EXTM3U8", 0}, {"", 0},
    };
    for (const Case& c : cases) {
        Loaded loaded(std::string(c.firstLine) + "\r\n#EXTINF:1,Un\r\ndshow://\r\n");
        EXPECT_TRUE(loaded.Ok()) << c.firstLine;
        EXPECT_EQ(ListedCount(loaded.List()), c.listed) << c.firstLine;
        EXPECT_EQ(Describe(*loaded.List().Last()), DefaultDescription()) << c.firstLine;
    }
}

// Neither an empty file nor a header with no entries is a failure; both load as an empty list.
TEST(PlaylistRead, AnEmptyFileOrTheHeaderAloneGivesAnEmptyList) {
    for (const char* bytes : {"", "#EXTM3U", "#EXTM3U\r\n", "#extm3u\n"}) {
        Loaded loaded(bytes);
        EXPECT_TRUE(loaded.Ok()) << bytes;
        EXPECT_EQ(ListedCount(loaded.List()), 0) << bytes;
        EXPECT_EQ(Describe(*loaded.List().Last()), DefaultDescription()) << bytes;
    }
}

// Option lines fill the draft preset as they are read. When no closing line is recognised, At(0)
// is that draft itself, so its caching of 42 shows in every case.
TEST(PlaylistRead, OnlyAWholeDshowLineInAnyCaseClosesAnEntry) {
    struct Case {
        const char* closing;
        int listed;
    } cases[] = {{"dshow://", 1}, {"DSHOW://", 1}, {"DShow://", 1}, {"dshow:// ", 0}, {" dshow://", 0}, {"dshow://x", 0}};
    for (const Case& c : cases) {
        Loaded loaded(std::string("#EXTM3U\r\n#EXTVLCOPT:dshow-caching=42\r\n") + c.closing + "\r\n");
        EXPECT_EQ(ListedCount(loaded.List()), c.listed) << c.closing;
        EXPECT_EQ(loaded.List().At(0)->nCaching, 42) << c.closing;
    }
}

// An entry with no closing line stays in the draft, which Save does not write. The saved file
// therefore has "Un" but no "Deux".
TEST(PlaylistRead, LinesAfterTheLastEntryStayInTheDraftPreset) {
    Loaded loaded("#EXTM3U\r\n#EXTINF:1,Un\r\ndshow://\r\n#EXTINF:2,Deux\r\n#EXTVLCOPT:dshow-caching=9\r\n");
    ASSERT_EQ(ListedCount(loaded.List()), 1);
    EXPECT_STREQ(loaded.List().At(0)->szName, "1,Un");
    EXPECT_STREQ(loaded.List().Last()->szName, "2,Deux");
    EXPECT_EQ(loaded.List().Last()->nCaching, 9);

    TemporaryFolder folder;
    std::string path = (folder / "again.m3u");
    ASSERT_TRUE(loaded.List().Save(path.c_str()));
    std::string written = ReadBytes(path);
    EXPECT_NE(written.find("#EXTINF:1,Un\r\n"), std::string::npos);
    EXPECT_EQ(written.find("Deux"), std::string::npos);
}

// Each closing line lists the draft as it stands and starts a new default draft. So a second
// closing line in a row lists a preset that has only the defaults.
TEST(PlaylistRead, TwoClosingLinesInARowListAPresetWithTheDefaults) {
    Loaded loaded("#EXTM3U\r\n#EXTINF:1,Un\r\ndshow://\r\ndshow://\r\n#EXTINF:3,Trois\r\ndshow://\r\n");
    ASSERT_EQ(ListedCount(loaded.List()), 3);
    EXPECT_STREQ(loaded.List().At(0)->szName, "1,Un");
    EXPECT_EQ(Describe(*loaded.List().At(1)), DefaultDescription());
    EXPECT_STREQ(loaded.List().At(2)->szName, "3,Trois");
}

// Both LF and CR LF end a line, but a lone CR stays inside the text. That is why a header followed
// by only a CR is not seen as a header, and nothing is listed.
TEST(PlaylistRead, LinesEndWithCrLfOrALoneLfAndTheLastMayLackAnEnd) {
    struct Case {
        const char* bytes;
        const char* name;
        int listed;
    } cases[] = {
        {"#EXTM3U\r\n#EXTINF:1,Un\r\ndshow://\r\n", "1,Un", 1},
        {"#EXTM3U\n#EXTINF:1,Un\ndshow://\n", "1,Un", 1},
        {"#EXTM3U\n#EXTINF:1,Un\r\ndshow://", "1,Un", 1},
        {"#EXTM3U\r\n#EXTINF:1\rUn\r\ndshow://\r\n", "1\rUn", 1},
        {"#EXTM3U\r\n#EXTINF:1,Un\r\r\ndshow://\r\n", "1,Un\r", 1},
        {"#EXTM3U\r#EXTINF:1,Un\r\ndshow://\r\n", "0,000 - Nouveau", 0},
    };
    for (const Case& c : cases) {
        Loaded loaded(c.bytes);
        ASSERT_EQ(ListedCount(loaded.List()), c.listed) << c.bytes;
        EXPECT_STREQ(loaded.List().At(0)->szName, c.name) << c.bytes;
    }
}

// For a file that cannot be opened, Load returns false and keeps the presets already listed.
TEST(PlaylistRead, AMissingFileIsNotReadAndChangesNothing) {
    TemporaryFolder folder;
    CPresetList list;
    list.Last()->nCaching = 5;
    list.Append();
    EXPECT_FALSE(list.Load((folder / "absent.m3u").c_str()));
    EXPECT_EQ(ListedCount(list), 1);
    EXPECT_EQ(list.At(0)->nCaching, 5);
}

// Unlike a missing file, a readable file with no header makes Load return true. The list it
// already held, with its caching of 5 and default name, stays as it was.
TEST(PlaylistRead, AFileWithoutTheHeaderLeavesTheChainAsItWas) {
    TemporaryFolder folder;
    std::string path = (folder / "other.m3u");
    WriteBytes(path, "#EXTINF:1,Un\r\ndshow://\r\n");
    CPresetList list;
    list.Last()->nCaching = 5;
    list.Append();
    EXPECT_TRUE(list.Load(path.c_str()));
    EXPECT_EQ(ListedCount(list), 1);
    EXPECT_EQ(list.At(0)->nCaching, 5);
    EXPECT_STREQ(list.At(0)->szName, "0,000 - Nouveau");
}

}  // namespace
