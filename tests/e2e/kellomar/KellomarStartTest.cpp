// Start and end of Kellomar: missing playlist, no device, leaving without saving, the about box.
#include "KellomarRun.h"
#include "Playlist.h"

#include <gtest/gtest.h>

namespace {

// True once e2e::FindWindowOf finds any visible window of the process.
bool HasVisibleWindow(DWORD processId) {
    return e2e::FindWindowOf(processId, [](HWND window) { return IsWindowVisible(window) != FALSE; }) != nullptr;
}

// Serves both as the fixture and as the expected file, which is compared byte for byte after each
// run.
const std::string kTwoPresets = PlaylistText({
    Entry{.name = "France 2", .adev = "x", .caching = "300", .channel = 5},
    Entry{.name = "Arte", .caching = "400", .channel = 8},
});

// Polls every 50 ms for the whole run, so a window shown only briefly is still caught; afterwards
// no playlist may exist.
TEST(KellomarStart, WithoutPlaylistEndsAtOnceWithoutAnyWindow) {
    KellomarRun run("no-playlist", std::nullopt);
    ASSERT_TRUE(run.Program().Started());
    bool windowSeen = false;
    while (run.Program().Running()) {
        windowSeen = windowSeen || HasVisibleWindow(run.Program().Id());
        Sleep(50);
    }
    EXPECT_FALSE(windowSeen);
    EXPECT_EQ(run.WaitForEnd(), 0);
    EXPECT_FALSE(e2e::Exists(run.PlaylistPath()));
}

// Run by the entry kellomar_e2e_no_device, where ALSA has no default device.
TEST(KellomarNoDevice, WarnsAndEndsWithoutWriting) {
    KellomarRun run("no-device", kTwoPresets);
    HWND box = run.WaitForBox(30000);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(e2e::MessageBoxText(box), "\nAucun p\xE9riph\xE9rique de capture trouv\xE9");
    // The program must still be running while its warning is open, and it must leave the playlist
    // as it was once the box is closed.
    EXPECT_TRUE(run.Program().Running());
    run.CloseBox(box);
    EXPECT_EQ(run.WaitForEnd(), 0);
    EXPECT_EQ(run.Playlist(), kTwoPresets);
}

// A playlist of just the header gives no presets and no video device, and one named audio device
// that is listed but not selected.
TEST(KellomarStart, NullAudioDeviceIsListed) {
    KellomarRun run("null-audio", "#EXTM3U\r\n");
    ASSERT_NE(run.Dialog(), nullptr);
    EXPECT_EQ(run.ComboItems(kVideoDevice).size(), 0u);
    std::vector<std::string> audio = run.ComboItems(kAudioDevice);
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_FALSE(audio[0].empty());
    EXPECT_EQ(run.ComboSelection(kAudioDevice), CB_ERR);
    run.Click(IDCANCEL);
    EXPECT_EQ(run.WaitForEnd(), 0);
}

// how names the run's folder and the test instance; leave ends the program in one way.
struct Leaving {
    const char* how;
    void (*leave)(KellomarRun&);
};

class KellomarLeaving : public testing::TestWithParam<Leaving> {};

// Each posted step is settled before the next; whatever the edits, leaving without saving keeps
// the file byte for byte.
TEST_P(KellomarLeaving, AfterEditsLeavesThePlaylistUntouched) {
    KellomarRun run(std::string("leave-") + GetParam().how, kTwoPresets);
    ASSERT_NE(run.Dialog(), nullptr);
    run.SetText(kName, "Chang\xE9");
    run.SetText(kCaching, "999");
    run.SelectPreset(1);
    run.Click(kAdd);
    run.Click(kDelete);
    GetParam().leave(run);
    EXPECT_EQ(run.WaitForEnd(), 0);
    EXPECT_EQ(run.Playlist(), kTwoPresets);
}

// Three ways to leave; each instance is named after its how text.
INSTANTIATE_TEST_SUITE_P(
    Kellomar, KellomarLeaving,
    testing::Values(Leaving{"Annuler", [](KellomarRun& run) { run.Click(IDCANCEL); }},
                    Leaving{"Escape",
                            [](KellomarRun& run) {
                                // Keys go through the dialog's loop to the control that has them.
                                PostMessageW(run.Item(kName), WM_KEYDOWN, VK_ESCAPE, 0x00010001);
                            }},
                    Leaving{"CloseBox", [](KellomarRun& run) { run.Post(WM_SYSCOMMAND, SC_CLOSE, 0); }}),
    [](const testing::TestParamInfo<Leaving>& info) { return std::string(info.param.how); });

TEST(KellomarStart, SystemMenuOpensTheAboutBox) {
    KellomarRun run("about", kTwoPresets);
    ASSERT_NE(run.Dialog(), nullptr);
    // Post returns once the command is handled or a modal box has opened, so the about box is then
    // waited for by its title.
    run.Post(WM_SYSCOMMAND, 0x0010, 0);
    HWND about = e2e::WaitForWindow("#32770", "A propos de Kellomar", run.Program().Id(), 10000);
    ASSERT_NE(about, nullptr);
    e2e::SaveScreenshot("kellomar-about");
    run.CloseBox(about);
    // Closing the about box leaves the main dialog in place, still answering to Cancel.
    EXPECT_FALSE(IsWindowVisible(about));
    EXPECT_TRUE(IsWindow(run.Dialog()));
    run.Click(IDCANCEL);
    EXPECT_EQ(run.WaitForEnd(), 0);
}

}  // namespace
