// Editing presets in Kellomar's dialog and the playlist written after "Sauver".
#include "KellomarRun.h"
#include "Playlist.h"

#include <gtest/gtest.h>

namespace {

using Names = std::vector<std::string>;

// A playlist with only its header, used both as a fixture and as the file expected for an empty
// list.
const std::string kEmpty = "#EXTM3U\r\n";

// Saves and waits for the end of the program.
void Save(KellomarRun& run) {
    // IDOK is the "Sauver" button. An ASSERT failure here leaves only this helper, so the calling
    // test goes on with its own checks.
    run.Click(IDOK);
    ASSERT_EQ(run.WaitForEnd(), 0);
}

// Values typed without "Ajouter" belong to no preset, so the saved file keeps only the header.
TEST(KellomarEdit, EmptyListIsSavedAsTheHeaderAlone) {
    KellomarRun run("empty", "");
    ASSERT_NE(run.Dialog(), nullptr);
    EXPECT_EQ(run.Presets(), Names{});
    EXPECT_EQ(run.Text(kName), "0,000 - Nouveau");
    EXPECT_EQ(run.Text(kCaching), "200");
    EXPECT_EQ(run.Text(kTunerCountry), "33");
    // The literal is split so that the hex escape \xE9 does not absorb the following 'f', a hex
    // digit. The same reason applies to "\xE9" "crit" below.
    EXPECT_EQ(run.Text(kTunerInput), "D\xE9" "faut");
    run.SetText(kName, "Jamais \xE9" "crit");
    run.SetText(kTunerChannel, "12");
    Save(run);
    EXPECT_EQ(run.Playlist(), kEmpty);
}

TEST(KellomarEdit, ValuesTypedBeforeAjouterBelongToTheNewPreset) {
    KellomarRun run("add", kEmpty);
    ASSERT_NE(run.Dialog(), nullptr);
    // The first audio device the dialog lists; the saved .adev must equal it. at() throws if the
    // list is empty.
    std::string device = run.ComboItems(kAudioDevice).at(0);
    run.SetText(kName, "France 3 R\xE9gion");
    run.SetText(kCaching, "350");
    run.SetText(kFps, "29.97");
    run.SetCheck(kDeviceConfig, true);
    run.SetText(kTunerChannel, "24");
    // Negative numbers are accepted for country and the output pins and are saved as typed.
    run.SetText(kTunerCountry, "-7");
    run.SelectInCombo(kTunerInput, 2);
    run.SetText(kVideoInput, "2");
    run.SetText(kAudioInput, "0");
    run.SetText(kVideoOutput, "-3");
    run.SetText(kAudioOutput, "5");
    run.SelectInCombo(kAudioDevice, 0);
    run.Click(kAdd);
    EXPECT_EQ(run.Presets(), Names{"France 3 R\xE9gion"});
    EXPECT_EQ(run.SelectedPreset(), 0);
    EXPECT_EQ(run.Text(kCaching), "350");
    EXPECT_EQ(run.Text(kFps), "29.97");
    // 29.97 has no exact binary form: the field keeps showing 29.97, but the file gets six
    // decimals, 29.969999.
    Save(run);
    EXPECT_EQ(run.Playlist(), PlaylistText({Entry{.name = "France 3 R\xE9gion", .adev = device, .caching = "350",
                                                  .fps = "29.969999", .config = true, .channel = 24,
                                                  .country = -7, .input = 2, .videoInput = 2, .audioInput = 0,
                                                  .videoOutput = -3, .audioOutput = 5}}));
}

// Ajouter with nothing typed adds the dialog's default preset. That it saves as Entry{} means
// Entry's defaults match the dialog's.
TEST(KellomarEdit, AjouterOnAnEmptyListAddsTheDefaultName) {
    KellomarRun run("add-default", kEmpty);
    ASSERT_NE(run.Dialog(), nullptr);
    run.Click(kAdd);
    EXPECT_EQ(run.Presets(), Names{"0,000 - Nouveau"});
    EXPECT_EQ(run.SelectedPreset(), 0);
    Save(run);
    EXPECT_EQ(run.Playlist(), PlaylistText({Entry{}}));
}

// 26 letters plus "0123" make 30 characters. Moving to preset 1 stores the name cut to its first
// 24, "A".."X".
TEST(KellomarEdit, ThirtyCharacterNameKeepsTwentyFourAfterMovingOn) {
    KellomarRun run("rename", PlaylistText({Entry{.name = "A"}, Entry{.name = "B", .channel = 4}}));
    ASSERT_NE(run.Dialog(), nullptr);
    run.SetText(kName, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    run.SelectPreset(1);
    EXPECT_EQ(run.Presets(), (Names{"ABCDEFGHIJKLMNOPQRSTUVWX", "B"}));
    EXPECT_EQ(run.SelectedPreset(), 1);
    EXPECT_EQ(run.Text(kName), "B");
    EXPECT_EQ(run.Text(kTunerChannel), "4");
    Save(run);
    EXPECT_EQ(run.Playlist(),
              PlaylistText({Entry{.name = "ABCDEFGHIJKLMNOPQRSTUVWX"}, Entry{.name = "B", .channel = 4}}));
}

// Every field depends on n, so a shifted or mixed preset shows. For example, n=4 gives "P4",
// caching "400", channel 4, input 1.
Entry Numbered(int n) {
    return Entry{.name = "P" + std::to_string(n), .caching = std::to_string(100 * n), .channel = n, .input = n % 3};
}

struct Deletion {
    const char* label;
    int presets;
    int deleted;
    // LB_ERR is -1, the list-box value for no selection.
    int selectedAfter;  // LB_ERR when the list is empty
    const char* shownAfter;
    Names listAfter;
    std::vector<int> savedAfter;  // numbers of the presets left
};

class KellomarDelete : public testing::TestWithParam<Deletion> {};

TEST_P(KellomarDelete, SelectsTheNeighbourAndSavesTheRestUnchanged) {
    const Deletion& c = GetParam();
    std::string fixture = kEmpty;
    for (int n = 1; n <= c.presets; ++n) fixture += EntryText(Numbered(n));
    KellomarRun run(std::string("delete-") + c.label, fixture);
    ASSERT_NE(run.Dialog(), nullptr);
    run.SelectPreset(c.deleted);
    // The typed name belongs to the preset being deleted, so "dropped" must show neither in the
    // list nor in the file.
    run.SetText(kName, "dropped");
    run.Click(kDelete);
    EXPECT_EQ(run.Presets(), c.listAfter);
    EXPECT_EQ(run.SelectedPreset(), c.selectedAfter);
    EXPECT_EQ(run.Text(kName), c.shownAfter);
    Save(run);
    std::string expected = kEmpty;
    for (int n : c.savedAfter) expected += EntryText(Numbered(n));
    EXPECT_EQ(run.Playlist(), expected);
}

// Deleting index 2 of five selects index 1 (P2), the one before it. Deleting index 0 keeps index
// 0, now P2. Deleting the only preset empties the list and brings back the default name.
INSTANTIATE_TEST_SUITE_P(
    Kellomar, KellomarDelete,
    testing::Values(Deletion{"ThirdOfFive", 5, 2, 1, "P2", {"P1", "P2", "P4", "P5"}, {1, 2, 4, 5}},
                    Deletion{"FirstOfFive", 5, 0, 0, "P2", {"P2", "P3", "P4", "P5"}, {2, 3, 4, 5}},
                    Deletion{"OnlyOne", 1, 0, LB_ERR, "0,000 - Nouveau", {}, {}}),
    [](const testing::TestParamInfo<Deletion>& info) { return std::string(info.param.label); });

// The expected list holds only this name, so no other video device is listed where the test runs;
// the name is kept byte for byte.
TEST(KellomarEdit, UnknownVideoDeviceIsAddedSelectedAndSavedUnchanged) {
    const std::string fixture = PlaylistText({Entry{.name = "Tuner", .vdev = "Carte TV \xE0 l'\xE9preuve"}});
    KellomarRun run("unknown-device", fixture);
    ASSERT_NE(run.Dialog(), nullptr);
    EXPECT_EQ(run.ComboItems(kVideoDevice), Names{"Carte TV \xE0 l'\xE9preuve"});
    EXPECT_EQ(run.ComboSelection(kVideoDevice), 0);
    EXPECT_EQ(run.Text(kVideoDevice), "Carte TV \xE0 l'\xE9preuve");
    Save(run);
    EXPECT_EQ(run.Playlist(), fixture);
}

// "Sans" has no device, shows "Carte A" from the preset shown before, and is saved with it.
TEST(KellomarEdit, PresetWithoutDevicesTakesOverTheDevicesShownBefore) {
    KellomarRun run("carry-devices", PlaylistText({Entry{.name = "Avec", .vdev = "Carte A"}, Entry{.name = "Sans"}}));
    ASSERT_NE(run.Dialog(), nullptr);
    run.SelectPreset(1);
    EXPECT_EQ(run.Text(kVideoDevice), "Carte A");
    Save(run);
    EXPECT_EQ(run.Playlist(),
              PlaylistText({Entry{.name = "Avec", .vdev = "Carte A"}, Entry{.name = "Sans", .vdev = "Carte A"}}));
}

// Caching "-1" is shown as the previous preset's 250, and B is saved with it. C is never selected
// and keeps "-1".
TEST(KellomarEdit, UnknownCachingShowsAndKeepsTheOneShownBefore) {
    KellomarRun run("caching", PlaylistText({Entry{.name = "A", .caching = "250"}, Entry{.name = "B", .caching = "-1"},
                                             Entry{.name = "C", .caching = "-1"}}));
    ASSERT_NE(run.Dialog(), nullptr);
    run.SelectPreset(1);
    EXPECT_EQ(run.Text(kCaching), "250");
    Save(run);
    EXPECT_EQ(run.Playlist(), PlaylistText({Entry{.name = "A", .caching = "250"}, Entry{.name = "B", .caching = "250"},
                                            Entry{.name = "C", .caching = "-1"}}));
}

// A refused "Sauver" on an empty list lists nothing; the preset added next
// keeps the name and values typed, and the file holds what the list shows.
TEST(KellomarEdit, ARefusedSauverOnAnEmptyListLeavesListAndFileInAgreement) {
    KellomarRun run("refuse-empty", kEmpty);
    ASSERT_NE(run.Dialog(), nullptr);
    run.SetText(kName, "France 3");
    // An invalid frame rate makes Sauver fail, showing two message boxes that are both closed
    // below.
    run.SetText(kFps, "vingt-cinq");
    run.Click(IDOK);
    for (int shown = 0; shown < 2; ++shown) {
        HWND box = run.WaitForBox();
        ASSERT_NE(box, nullptr) << shown;
        run.CloseBox(box);
    }
    run.Post(WM_NULL, 0, 0);
    // The refused save added no preset, yet the next Ajouter still takes the name typed before it.
    EXPECT_EQ(run.Presets(), Names{});
    run.SetText(kFps, "25");
    run.Click(kAdd);
    EXPECT_EQ(run.Presets(), Names{"France 3"});
    EXPECT_EQ(run.Text(kName), "France 3");
    run.SetText(kTunerChannel, "7");
    Save(run);
    // A frame rate of 25 is saved as "25.000000", and the channel typed after Ajouter goes into
    // the selected preset.
    EXPECT_EQ(run.Playlist(), PlaylistText({Entry{.name = "France 3", .fps = "25.000000", .channel = 7}}));
}

// A frame rate the dialog would refuse is read as 0, so that moving through
// the presets and saving them shows no message.
TEST(KellomarEdit, FrameRatesTheDialogWouldRefuseAreReadAsZero) {
    std::string fixture = PlaylistText({Entry{.name = "A", .fps = "inf"}, Entry{.name = "B", .fps = "nan"},
                                        Entry{.name = "C", .fps = "1e39"}});
    KellomarRun run("fps-unusable", fixture);
    ASSERT_NE(run.Dialog(), nullptr);
    for (int preset = 0; preset < 3; ++preset) {
        run.SelectPreset(preset);
        // No message box may appear within 500 ms of selecting each preset.
        EXPECT_EQ(run.WaitForBox(500), nullptr) << preset;
        EXPECT_EQ(run.Text(kFps), "0") << preset;
    }
    Save(run);
    // Saved with Entry's default frame rate, matching the 0 shown.
    EXPECT_EQ(run.Playlist(), PlaylistText({Entry{.name = "A"}, Entry{.name = "B"}, Entry{.name = "C"}}));
}

// The playlist held open by another program that lets others read and write
// it, as players do: the one-step replace is refused, the rewrite in place is not.
TEST(KellomarSave, APlaylistHeldOpenByAnotherProgramIsStillSaved) {
    KellomarRun run("save-held", PlaylistText({Entry{.name = "A"}}));
    ASSERT_NE(run.Dialog(), nullptr);
    // The file is opened read-only and shares read and write. It stays open during the save and is
    // closed only once the program has ended.
    HANDLE held = CreateFileA(run.PlaylistPath().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    run.SetText(kName, "B");
    run.Click(IDOK);
    // EXPECT, not ASSERT, so the handle is still closed when the wait fails.
    EXPECT_EQ(run.WaitForEnd(), 0);
    CloseHandle(held);
    EXPECT_EQ(run.Playlist(), PlaylistText({Entry{.name = "B"}}));
}

TEST(KellomarSave, AHiddenPlaylistStaysHidden) {
    KellomarRun run("save-hidden", PlaylistText({Entry{.name = "A"}}));
    // Set before the dialog opens, so the program finds a hidden file; SetFileAttributes replaces
    // all attributes.
    ASSERT_TRUE(SetFileAttributesA(run.PlaylistPath().c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_NE(run.Dialog(), nullptr);
    run.SetText(kName, "B");
    Save(run);
    EXPECT_EQ(run.Playlist(), PlaylistText({Entry{.name = "B"}}));
    EXPECT_TRUE(GetFileAttributesA(run.PlaylistPath().c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

// A playlist that cannot be written is reported with the system's reason; the
// dialog stays open with what was typed, the file as it was.
TEST(KellomarSave, AReadOnlyPlaylistIsReportedAndNothingTypedIsLost) {
    const std::string fixture = PlaylistText({Entry{.name = "A"}});
    KellomarRun run("save-read-only", fixture);
    // Made read-only before the dialog opens, so the save fails and reports why.
    ASSERT_TRUE(SetFileAttributesA(run.PlaylistPath().c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_NE(run.Dialog(), nullptr);
    run.SetText(kName, "B");
    run.SetText(kTunerChannel, "9");
    run.Click(IDOK);
    HWND box = run.WaitForBox();
    ASSERT_NE(box, nullptr);
    // The message starts with the relative playlist path, ".\Listes\Tuner.m3u". The system's
    // reason follows the ":\n" and is not checked.
    EXPECT_EQ(e2e::MessageBoxText(box).rfind("Impossible d'enregistrer .\\Listes\\Tuner.m3u :\n", 0), 0u)
        << e2e::MessageBoxText(box);
    run.CloseBox(box);
    run.Post(WM_NULL, 0, 0);
    EXPECT_TRUE(run.Program().Running());
    EXPECT_EQ(run.Text(kName), "B");
    EXPECT_EQ(run.Text(kTunerChannel), "9");
    EXPECT_EQ(run.Playlist(), fixture);

    // Once the file may be written again, the same "Sauver" saves what was typed.
    ASSERT_TRUE(SetFileAttributesA(run.PlaylistPath().c_str(), FILE_ATTRIBUTE_NORMAL));
    Save(run);
    EXPECT_EQ(run.Playlist(), PlaylistText({Entry{.name = "B", .channel = 9}}));
}

struct Refusal {
    const char* label;
    int control;
    const char* text;
    const char* message;
};

class KellomarRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(KellomarRefusal, SauverShowsTheMessageAndKeepsTheDialogOpen) {
    const Refusal& c = GetParam();
    const std::string fixture = PlaylistText({Entry{.name = "A"}});
    KellomarRun run(std::string("refuse-") + c.label, fixture);
    ASSERT_NE(run.Dialog(), nullptr);
    run.SetText(c.control, c.text);
    run.Click(IDOK);
    // Once when the values are stored, once more when the dialog checks them before ending.
    for (int shown = 0; shown < 2; ++shown) {
        HWND box = run.WaitForBox();
        ASSERT_NE(box, nullptr) << shown;
        EXPECT_EQ(e2e::MessageBoxText(box), c.message);
        run.CloseBox(box);
    }
    // No third box may follow within a second, and the dialog must stay visible and the program
    // running.
    EXPECT_EQ(run.WaitForBox(1000), nullptr);
    EXPECT_TRUE(run.Program().Running());
    EXPECT_TRUE(IsWindowVisible(run.Dialog()));
    EXPECT_EQ(run.Playlist(), fixture);
    // Cancel ends the program with 0, and the file is still the fixture.
    run.Click(IDCANCEL);
    EXPECT_EQ(run.WaitForEnd(), 0);
    EXPECT_EQ(run.Playlist(), fixture);
}

// Letters in an integer field, a decimal comma, and an empty integer field are all refused, each
// with its own message.
INSTANTIATE_TEST_SUITE_P(Kellomar, KellomarRefusal,
                         testing::Values(Refusal{"LettersInCaching", kCaching, "12a", "Entrez un entier."},
                                         Refusal{"CommaInFps", kFps, "2,5", "Entrez un nombre."},
                                         Refusal{"EmptyPin", kAudioOutput, "", "Entrez un entier."}),
                         [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.label); });

TEST(KellomarEdit, RefusedValueWhileMovingKeepsItAndTheFollowingOnes) {
    Entry a{.name = "A", .caching = "100", .fps = "25.000000", .channel = 5};
    Entry b{.name = "B", .caching = "400", .channel = 8};
    KellomarRun run("refuse-moving", PlaylistText({a, b}));
    ASSERT_NE(run.Dialog(), nullptr);
    run.SetText(kName, "A2");
    // "abc" is refused while moving to B: the name typed before it is kept, but the caching, frame
    // rate and channel typed after it are not. A is saved with only its name changed.
    run.SetText(kCaching, "abc");
    run.SetText(kFps, "30");
    run.SetText(kTunerChannel, "9");
    run.SelectPreset(1);
    HWND box = run.WaitForBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(e2e::MessageBoxText(box), "Entrez un entier.");
    run.CloseBox(box);
    run.Post(WM_NULL, 0, 0);
    EXPECT_EQ(run.Presets(), (Names{"A2", "B"}));
    EXPECT_EQ(run.Text(kName), "B");
    EXPECT_EQ(run.Text(kCaching), "400");
    Save(run);
    a.name = "A2";
    EXPECT_EQ(run.Playlist(), PlaylistText({a, b}));
}

}  // namespace
