/*
 * Saves five presets that stretch every field (full-length device names, 32-bit extremes, FLT_MAX,
 * empty and option-like texts), loads the file into a second list and compares it field by field.
 * It then saves the loaded list again and expects the same bytes. A second test checks that saving
 * an empty list over a 5000-byte file leaves only the header.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>

#include "PlaylistFiles.h"
#include "tuner/PresetList.h"

namespace {

using tuner_test::Describe;
using tuner_test::ListedCount;

// Derives every number from base so that the fields differ: e.g. base 300 gives channel 301,
// country 150, tuner input 0, video input 100, audio input -300 and video output 42; bTuner is
// always the opposite of bConfig.
void Fill(CapturePreset& preset, const char* name, const char* vdev, const char* adev, int32_t base, float fps, bool on) {
    std::strcpy(preset.szName, name);
    std::strcpy(preset.szVDev, vdev);
    std::strcpy(preset.szADev, adev);
    preset.nCaching = base;
    preset.fFps = fps;
    preset.bConfig = on;
    preset.bTuner = !on;
    preset.nTunerChannel = base ^ 1;
    preset.nTunerCountry = base / 2;
    preset.nTunerInput = base % 3;
    preset.nVideoInput = base / 3;
    preset.nAudioInput = -base;
    preset.nVideoOutput = base / 7;
    preset.nAudioOutput = base ^ 0x5555;
}

TEST(PlaylistRoundTrip, SavedPresetsReadBackFieldByFieldAndSaveToTheSameBytes) {
    CPresetList original;
    Fill(*original.Last(), "1,TF1", "Hauppauge WinTV 88x Video Capture", "Hauppauge WinTV 88x Audio Capture", 300, 29.97f, true);
    original.Append();
    Fill(*original.Last(), "2,France 2 \xE9" "dition = 1", "", "", -1, 25.0f, false);
    original.Append();
    original.Append();  // a preset left with the defaults
    // 87 and 83 characters fill szVDev and szADev right up to their terminating zero, so any cut
    // on reading would show.
    Fill(*original.Last(), "30 caract\xE8res exactement....", std::string(87, 'v').c_str(), std::string(83, 'a').c_str(),
         2147483647, FLT_MAX, true);
    original.Append();
    // An adev that looks like an option line must come back as text, because the reader copies
    // everything after "dshow-adev=".
    Fill(*original.Last(), "", "=", "#EXTVLCOPT:dshow-caching=1", INT32_MIN + 5, -0.5f, false);
    original.Append();

    TemporaryFolder folder;
    std::string first = (folder / "Tuner.m3u");
    ASSERT_TRUE(original.Save(first.c_str()));

    CPresetList loaded;
    ASSERT_TRUE(loaded.Load(first.c_str()));
    ASSERT_EQ(ListedCount(loaded), 5);
    // Position 5 is the draft preset of each list, which Load leaves at its defaults.
    for (int i = 0; i <= 5; ++i) EXPECT_EQ(Describe(*loaded.At(i)), Describe(*original.At(i))) << "preset " << i;
    EXPECT_EQ(loaded.At(0)->fFps, 29.97f);

    std::string second = (folder / "Tuner2.m3u");
    ASSERT_TRUE(loaded.Save(second.c_str()));
    EXPECT_EQ(ReadBytes(second), ReadBytes(first));
    EXPECT_NE(ReadBytes(first).find("#EXTVLCOPT:dshow-fps=29.969999\r\n"), std::string::npos);
}

TEST(PlaylistRoundTrip, SavingOverAnExistingPlaylistReplacesItWhole) {
    TemporaryFolder folder;
    std::string path = (folder / "Tuner.m3u");
    WriteBytes(path, std::string(5000, 'x'));
    CPresetList list;
    ASSERT_TRUE(list.Save(path.c_str()));
    EXPECT_EQ(ReadBytes(path), "#EXTM3U\r\n");
}

}  // namespace
