// The controls of Kellomar's dialog: kinds, styles and places, and a screenshot.
#include "KellomarRun.h"
#include "Playlist.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// One expected control, found by its dialog id; its class name is compared whole, and its style
// only under its own mask.
struct Control {
    int id;
    const char* className;
    DWORD style;  // bits that must be set; the system moves borders, scroll bars
                  // and the default button's style at run time, so those are left out
    int x, y, width, height;  // dialog units; height 0: not compared (combo boxes)
};

// Each entry is checked on its own through GetDlgItem, so the order of the table does not matter.
const Control kControls[] = {
    {kDelete, "Button", 0, 63, 187, 38, 14},
    {IDCANCEL, "Button", 0, 327, 187, 50, 14},
    {kVideoDevice, "ComboBox", CBS_DROPDOWN | CBS_SORT, 194, 26, 197, 0},
    {kAudioDevice, "ComboBox", CBS_DROPDOWN | CBS_SORT, 194, 41, 197, 0},
    {kName, "Edit", ES_AUTOHSCROLL, 194, 7, 70, 14},
    {kVideoInput, "Edit", ES_AUTOHSCROLL, 342, 88, 40, 14},
    {kAudioInput, "Edit", ES_AUTOHSCROLL, 342, 106, 40, 14},
    {kVideoOutput, "Edit", ES_AUTOHSCROLL, 342, 132, 40, 14},
    {kAudioOutput, "Edit", ES_AUTOHSCROLL, 342, 150, 40, 14},
    {kCaching, "Edit", ES_AUTOHSCROLL | ES_NUMBER, 194, 80, 40, 14},
    {kChroma, "Edit", ES_AUTOHSCROLL | WS_DISABLED, 194, 100, 40, 14},
    {kFps, "Edit", ES_AUTOHSCROLL, 194, 120, 40, 14},
    {kTunerChannel, "Edit", ES_AUTOHSCROLL | ES_NUMBER, 194, 140, 40, 14},
    {kTunerCountry, "Edit", ES_AUTOHSCROLL | ES_NUMBER, 194, 160, 40, 14},
    {kPresets, "ListBox", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 7, 7, 101, 174},
    {kDeviceConfig, "Button", BS_AUTOCHECKBOX, 122, 183, 98, 10},
    {kTunerConfig, "Button", BS_AUTOCHECKBOX, 122, 197, 78, 10},
    {kVideoSize, "Edit", ES_AUTOHSCROLL | ES_NUMBER | WS_DISABLED, 194, 62, 40, 14},
    {kTunerInput, "ComboBox", CBS_DROPDOWN, 323, 69, 59, 0},
    {kAdd, "Button", 0, 14, 187, 38, 14},
    {IDOK, "Button", 0, 261, 187, 50, 14},
};

// Styles that must not be there.
const struct {
    int id;
    DWORD style;
} kAbsentStyles[] = {
    {kPresets, LBS_SORT}, {kTunerInput, CBS_SORT}, {kName, ES_NUMBER}, {kFps, ES_NUMBER}, {kVideoInput, ES_NUMBER},
};

// GetClassNameA returns the count of characters copied, or 0 on failure, so a missing window gives
// an empty string.
std::string ClassOf(HWND window) {
    char name[64];
    return std::string(name, GetClassNameA(window, name, sizeof name));
}

// Starts the program on three presets and checks the dialog frame and every control in kControls.
// Then it checks the absent styles, the texts shown for preset 0, and those shown after preset 1
// is selected.
TEST(KellomarLayout, DialogHoldsEveryControlInPlace) {
    // Only the second entry sets a video device, an fps, config and input 1; the checks after
    // SelectPreset(1) look for them.
    KellomarRun run("layout", PlaylistText({Entry{.name = "0,000 - France 2", .caching = "300", .channel = 25},
                                            Entry{.name = "0,000 - Arte", .vdev = "Carte TV", .fps = "25.000000",
                                                  .config = true, .channel = 31, .input = 1},
                                            Entry{.name = "0,000 - M6", .tuner = true, .channel = 33}}));
    HWND dialog = run.Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ClassOf(dialog), "#32770");
    EXPECT_TRUE(GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    DWORD dialogStyle = GetWindowLongW(dialog, GWL_STYLE);
    // Only these bits are required; the dialog may carry others.
    EXPECT_EQ(dialogStyle & (WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME),
              DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME));

    RECT client;
    // GetClientRect gives left and top 0, so right and bottom are the client width and height in
    // pixels.
    GetClientRect(dialog, &client);
    // Dialog units to pixels from the client area, which is 399 by 214 units.
    auto px = [&](int units, int total, int pixels) { return MulDiv(units, pixels, total); };
    for (const Control& c : kControls) {
        SCOPED_TRACE(c.id);
        HWND item = GetDlgItem(dialog, c.id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(ClassOf(item), c.className);
        EXPECT_EQ(GetWindowLongW(item, GWL_STYLE) & c.style, c.style);
        EXPECT_TRUE(IsWindowVisible(item));
        RECT r;
        GetWindowRect(item, &r);
        // Converts both corners from screen to dialog client coordinates, the origin that px
        // measures from.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_NEAR(r.left, px(c.x, 399, client.right), 2);
        EXPECT_NEAR(r.top, px(c.y, 214, client.bottom), 2);
        EXPECT_NEAR(r.right - r.left, px(c.width, 399, client.right), 2);
        if (c.height) {
            EXPECT_NEAR(r.bottom - r.top, px(c.height, 214, client.bottom), 2);
        }
    }
    // The id is streamed into any failure, so the control that carries a forbidden style shows.
    for (const auto& absent : kAbsentStyles)
        EXPECT_EQ(GetWindowLongW(GetDlgItem(dialog, absent.id), GWL_STYLE) & absent.style, 0u) << absent.id;

    // Narrow returns the items in Windows-1252, and their order is compared too.
    EXPECT_EQ(run.ComboItems(kTunerInput), (std::vector<std::string>{"D\xE9" "faut", "Antenne", "Cable"}));
    EXPECT_EQ(run.Presets(), (std::vector<std::string>{"0,000 - France 2", "0,000 - Arte", "0,000 - M6"}));
    // The first preset is selected at start and shows its fields; its playlist writes size and
    // chroma empty, so those edits stay empty.
    EXPECT_EQ(run.SelectedPreset(), 0);
    EXPECT_EQ(run.Text(kName), "0,000 - France 2");
    EXPECT_EQ(run.Text(kChroma), "");
    EXPECT_EQ(run.Text(kVideoSize), "");
    // SelectPreset returns only after the dialog has handled the posted selection change, so the
    // reads below see the second entry.
    run.SelectPreset(1);
    EXPECT_TRUE(run.Checked(kDeviceConfig));
    EXPECT_FALSE(run.Checked(kTunerConfig));
    EXPECT_EQ(run.ComboSelection(kTunerInput), 1);
    // The playlist's 25.000000 is shown as 25.
    EXPECT_EQ(run.Text(kFps), "25");
    e2e::SaveScreenshot("kellomar-dialog");
    run.Click(IDCANCEL);
    EXPECT_EQ(run.WaitForEnd(), 0);
}

}  // namespace
