/*
 * Saves small lists and compares their exact bytes: the header alone for an empty list, the
 * seventeen CRLF lines of a default preset, each field on its own line, six-decimal frame rates,
 * and entries in chain order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PlaylistFiles.h"
#include "tuner/PresetList.h"

namespace {


// What one preset fresh from InitPreset writes, line for line; the name, the caching of 200,
// country 33, the -1 inputs and outputs and fps 0.000000 all come from those defaults.
const char kDefaultEntry[] =
    "#EXTINF:0,000 - Nouveau\r\n"
    "#EXTVLCOPT:dshow-vdev=\r\n"
    "#EXTVLCOPT:dshow-adev=\r\n"
    "#EXTVLCOPT:dshow-size=\r\n"
    "#EXTVLCOPT:dshow-caching=200\r\n"
    "#EXTVLCOPT:dshow-chroma=\r\n"
    "#EXTVLCOPT:dshow-fps=0.000000\r\n"
    "#EXTVLCOPT:no-dshow-config\r\n"
    "#EXTVLCOPT:no-dshow-tuner\r\n"
    "#EXTVLCOPT:dshow-tuner-channel=0\r\n"
    "#EXTVLCOPT:dshow-tuner-country=33\r\n"
    "#EXTVLCOPT:dshow-tuner-input=0\r\n"
    "#EXTVLCOPT:dshow-video-input=-1\r\n"
    "#EXTVLCOPT:dshow-audio-input=-1\r\n"
    "#EXTVLCOPT:dshow-video-output=-1\r\n"
    "#EXTVLCOPT:dshow-audio-output=-1\r\n"
    "dshow://\r\n";

// Writes the list into a fresh folder and returns the file's bytes; a failed save is marked as a
// test failure.
std::string Saved(const CPresetList& list) {
    TemporaryFolder folder;
    std::string path = (folder / "Tuner.m3u");
    EXPECT_TRUE(list.Save(path.c_str()));
    return ReadBytes(path);
}

TEST(PlaylistWrite, AnEmptyListGivesTheHeaderLineAlone) {
    CPresetList list;
    list.Last()->nCaching = 7;  // the draft preset is never written
    EXPECT_EQ(Saved(list), "#EXTM3U\r\n");
}

// Append turns the draft into a listed preset and adds a new draft, so exactly one entry is
// written.
TEST(PlaylistWrite, AnUnchangedNewPresetGivesTheSeventeenDefaultLines) {
    CPresetList list;
    list.Append();
    EXPECT_EQ(Saved(list), std::string("#EXTM3U\r\n") + kDefaultEntry);
}

TEST(PlaylistWrite, EveryFieldGoesToItsOwnLine) {
    CPresetList list;
    CapturePreset* preset = list.Last();
    std::strcpy(preset->szName, "3,France 3 R\xE9gion");
    std::strcpy(preset->szVDev, "WinTV PVR PCI II Capture");
    std::strcpy(preset->szADev, "Entr\xE9" "e ligne (Realtek)");
    preset->nCaching = -300;
    preset->fFps = 25.0f;
    preset->bConfig = 1;
    preset->bTuner = 1;
    preset->nTunerChannel = 2147483647;
    // Spelled as -2147483647 - 1 to get INT32_MIN as an int, because the literal 2147483648 does
    // not fit in one.
    preset->nTunerCountry = -2147483647 - 1;
    preset->nTunerInput = 2;
    preset->nVideoInput = 2;
    preset->nAudioInput = 3;
    preset->nVideoOutput = 4;
    preset->nAudioOutput = 5;
    list.Append();
    EXPECT_EQ(Saved(list),
              "#EXTM3U\r\n"
              "#EXTINF:3,France 3 R\xE9gion\r\n"
              "#EXTVLCOPT:dshow-vdev=WinTV PVR PCI II Capture\r\n"
              "#EXTVLCOPT:dshow-adev=Entr\xE9" "e ligne (Realtek)\r\n"
              "#EXTVLCOPT:dshow-size=\r\n"
              "#EXTVLCOPT:dshow-caching=-300\r\n"
              "#EXTVLCOPT:dshow-chroma=\r\n"
              "#EXTVLCOPT:dshow-fps=25.000000\r\n"
              "#EXTVLCOPT:dshow-config\r\n"
              "#EXTVLCOPT:dshow-tuner\r\n"
              "#EXTVLCOPT:dshow-tuner-channel=2147483647\r\n"
              "#EXTVLCOPT:dshow-tuner-country=-2147483648\r\n"
              "#EXTVLCOPT:dshow-tuner-input=2\r\n"
              "#EXTVLCOPT:dshow-video-input=2\r\n"
              "#EXTVLCOPT:dshow-audio-input=3\r\n"
              "#EXTVLCOPT:dshow-video-output=4\r\n"
              "#EXTVLCOPT:dshow-audio-output=5\r\n"
              "dshow://\r\n");
}

// The float is widened to double before formatting. 29.97f lies a little below 29.97, so it prints
// 29.969999; 0.0000004f rounds to zero at six decimals; 1e10f is exact and prints all eleven
// digits.
TEST(PlaylistWrite, FrameRatesAreWrittenWithSixDecimalsAfterAPoint) {
    struct Case {
        float fps;
        const char* line;
    } cases[] = {
        {29.97f, "#EXTVLCOPT:dshow-fps=29.969999\r\n"},
        {25.0f, "#EXTVLCOPT:dshow-fps=25.000000\r\n"},
        {-12.5f, "#EXTVLCOPT:dshow-fps=-12.500000\r\n"},
        {0.0000004f, "#EXTVLCOPT:dshow-fps=0.000000\r\n"},
        {1e10f, "#EXTVLCOPT:dshow-fps=10000000000.000000\r\n"},
    };
    for (const Case& c : cases) {
        CPresetList list;
        list.Last()->fFps = c.fps;
        list.Append();
        EXPECT_NE(Saved(list).find(c.line), std::string::npos) << c.line;
    }
}

TEST(PlaylistWrite, EntriesFollowTheChainOrder) {
    CPresetList list;
    for (const char* name : {"1,Un", "2,Deux", "3,Trois"}) {
        std::strcpy(list.Last()->szName, name);
        list.Append();
    }
    std::string bytes = Saved(list);
    size_t one = bytes.find("#EXTINF:1,Un\r\n");
    size_t two = bytes.find("#EXTINF:2,Deux\r\n");
    size_t three = bytes.find("#EXTINF:3,Trois\r\n");
    ASSERT_NE(three, std::string::npos);
    EXPECT_LT(one, two);
    EXPECT_LT(two, three);
    // Each entry differs from the default only in its name. The size is therefore the header, plus
    // three default entries less the default name, plus the 17 characters of the three names.
    EXPECT_EQ(bytes.size(), std::string("#EXTM3U\r\n").size() + 3 * (std::strlen(kDefaultEntry) - std::strlen("0,000 - Nouveau")) +
                                std::strlen("1,Un2,Deux3,Trois"));
}

}  // namespace
