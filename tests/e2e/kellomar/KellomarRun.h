// One run of the real Kellomar.exe in a fresh folder, and the ways to drive its dialog.
#pragma once

#include "common/WineTest.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Control ids of the main dialog.
enum : int {
    kAdd = 3, kVideoDevice = 1000, kAudioDevice = 1001, kName = 1002, kVideoInput = 1004, kCaching = 1005,
    kChroma = 1006, kAudioInput = 1007, kVideoOutput = 1008, kAudioOutput = 1009, kFps = 1010,
    kTunerChannel = 1011, kTunerCountry = 1012, kVideoSize = 1013, kPresets = 1014, kDeviceConfig = 1015,
    kTunerConfig = 1016, kTunerInput = 1017, kDelete = 1018
};

class KellomarRun {
public:
    // `playlist` is written to Listes\Tuner.m3u; without it there is no "Listes" folder.
    // The devices it finds are those of the driver's environment (see CMakeLists.txt).
    KellomarRun(const std::string& label, std::optional<std::string> playlist);

    e2e::Process& Program() { return *process_; }
    std::string PlaylistPath() const { return folder_ / "Listes\\Tuner.m3u"; }
    std::string Playlist() const { return e2e::ReadFileBytes(PlaylistPath()); }

    // The main dialog, waited for; nullptr when it does not come.
    HWND Dialog();
    HWND Item(int id) { return GetDlgItem(Dialog(), id); }

    // Texts are Windows-1252 on both sides; the wide calls carry them between processes.
    void SetText(int id, const std::string& text);
    std::string Text(int id);
    void SetCheck(int id, bool checked);
    bool Checked(int id);
    void SelectInCombo(int id, int index);
    int ComboSelection(int id);
    std::vector<std::string> ComboItems(int id);
    std::vector<std::string> Presets();
    int SelectedPreset();

    // As the user does it. These may open a modal box, which would block a sent
    // message, so they are posted; each returns once the dialog's thread has
    // handled it or has opened a box.
    void SelectPreset(int index);
    void Click(int id);
    void Post(UINT message, WPARAM wParam, LPARAM lParam);

    // A visible dialog box of the program other than the main dialog, e.g. a message box.
    HWND WaitForBox(DWORD milliseconds = 10000);
    void CloseBox(HWND box);
    long WaitForEnd(DWORD milliseconds = 30000) { return process_->Wait(milliseconds); }

private:
    void Settle();

    e2e::TempFolder folder_;
    std::unique_ptr<e2e::Process> process_;
    HWND dialog_ = nullptr;
};

std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);
