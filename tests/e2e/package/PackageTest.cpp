// The release as a user installs it: both programs run from the unzipped folder
// in a fresh Wine prefix, the recorder with the command line that scripts/order
// printed, and the Windows manual's C example talks to it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "common/WineTest.h"

namespace {

// Written by install-package.sh.
std::string Work() { return e2e::HarnessPath("VELMORA_PACKAGE_WORK") + "\\"; }
std::string Installed(const std::string& name) { return Work() + "Mes programmes\\Velmora\\" + name; }

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// A process started from a whole command line, as a scheduler or cmd.exe starts it.
class Started {
public:
    Started(const std::string& commandLine, const std::string& folder) {
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        std::string line = commandLine;
        if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                            &info_))
            info_ = {};
    }
    ~Started() {
        if (!info_.hProcess) return;
        if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info_.hProcess, 99);
        CloseHandle(info_.hProcess);
        CloseHandle(info_.hThread);
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    DWORD Id() const { return info_.dwProcessId; }
    // The exit code, or -1 when it still runs after the time-out.
    long Wait(DWORD milliseconds) const {
        if (!info_.hProcess || WaitForSingleObject(info_.hProcess, milliseconds) != WAIT_OBJECT_0) return -1;
        DWORD code = 0;
        GetExitCodeProcess(info_.hProcess, &code);
        return static_cast<long>(code);
    }

private:
    PROCESS_INFORMATION info_ = {};
};

std::string CommandLine(const std::string& program, const std::string& arguments = "") {
    std::string line = "\"";
    line.append(program).append("\"");
    if (!arguments.empty()) line.append(" ").append(arguments);
    return line;
}

// The Windows manual's example program, run to its end.
long RecorderControl(const std::string& arguments) {
    Started control(CommandLine(e2e::HarnessPath("VELMORA_RECORDER_CONTROL"), arguments), Work());
    return control.Wait(10000);
}

std::string VersionText(const std::string& exe, const std::string& key) {
    DWORD ignored = 0;
    std::string block(GetFileVersionInfoSizeA(exe.c_str(), &ignored), '\0');
    if (block.empty() || !GetFileVersionInfoA(exe.c_str(), 0, block.size(), block.data())) return {};
    char* value = nullptr;
    UINT length = 0;
    std::string path = "\\StringFileInfo\\040C04E4\\" + key;
    if (!VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || !length) return {};
    return std::string(value, length - 1);
}

struct Version {
    const char* exe;
    const char* description;
    const char* fileVersion;
};

class PackageVersion : public testing::TestWithParam<Version> {};

TEST_P(PackageVersion, CarriesTheProductAndAFrenchDescription) {
    std::string exe = Installed(GetParam().exe);
    EXPECT_EQ(VersionText(exe, "ProductName"), "Velmora");
    EXPECT_EQ(VersionText(exe, "ProductVersion"), VELMORA_VERSION);
    EXPECT_EQ(VersionText(exe, "FileVersion"), GetParam().fileVersion);
    EXPECT_EQ(VersionText(exe, "FileDescription"), GetParam().description);
    EXPECT_EQ(VersionText(exe, "OriginalFilename"), GetParam().exe);
}

INSTANTIATE_TEST_SUITE_P(
    BothPrograms, PackageVersion,
    testing::Values(Version{"Velmora_Recorder.exe", "Enregistreur Velmora : enregistre une \xE9mission de t\xE9l\xE9vision",
                            VELMORA_VERSION ".0"},
                    Version{"Kellomar.exe", "Kellomar : r\xE9glages de capture du tuner TV pour Velmora", "0.1.0.0"}));

class PackageRecorder : public testing::Test {
protected:
    std::string Order() const { return Trimmed(e2e::ReadFileBytes(Work() + "order.txt")); }
    std::string Folder() const { return Installed(""); }
};

TEST_F(PackageRecorder, StartsFromTheOrderShowsItsWindowAndEndsOnClose) {
    Started recorder(Order(), Folder());
    HWND window = e2e::WaitForWindow("TForm1", "Form1", recorder.Id(), 20000);
    ASSERT_NE(window, nullptr);
    for (int i = 0; i < 50 && !IsWindowVisible(window); ++i) Sleep(100);
    ASSERT_TRUE(IsWindowVisible(window));
    // The texts of the order arrive decoded from hexadecimal Windows-1252.
    EXPECT_NE(e2e::WaitForWindow("TApplication",
                                 "Enregistreur Velmora - Le journal de 20 h \x97 \xE9" "dition sp\xE9" "ciale",
                                 recorder.Id(), 2000),
              nullptr);
    Sleep(500);
    e2e::SaveScreenshot("package-recorder-window", window);

    EXPECT_EQ(RecorderControl("close"), 0);
    EXPECT_EQ(recorder.Wait(10000), 0);
    // The profiles are written back at the end, as they were shipped.
    EXPECT_EQ(e2e::ReadFileBytes(Installed("Programmations\\profils.xml")),
              e2e::ReadFileBytes(e2e::HarnessPath("VELMORA_SOURCE") + "\\samples\\Programmations\\profils.xml"));
}

TEST_F(PackageRecorder, EndsWhenTheStopTimeIsMovedIntoThePast) {
    std::string order = Order();
    size_t start = order.find("ENR_START=");
    ASSERT_NE(start, std::string::npos);
    std::string startTime = order.substr(start + 10, 12);

    Started recorder(order, Folder());
    ASSERT_NE(e2e::WaitForWindow("TForm1", "Form1", recorder.Id(), 20000), nullptr);
    EXPECT_EQ(recorder.Wait(1000), -1);
    // The order started an hour ago; a stop one minute from its start lies far in the past.
    int minute = std::stoi(startTime.substr(10));
    char moved[3];
    wsprintfA(moved, "%02d", minute == 59 ? 58 : minute + 1);
    EXPECT_EQ(RecorderControl("stop-at " + startTime.substr(0, 10) + moved), 0);
    EXPECT_EQ(recorder.Wait(10000), 0);
}

// An impossible date opens a modal error box in the recorder: the Windows manual's
// example does not wait for someone to close it, and says so.
TEST_F(PackageRecorder, TheControlExampleDoesNotWaitOnTheErrorBoxOfAnImpossibleDate) {
    Started recorder(Order(), Folder());
    ASSERT_NE(e2e::WaitForWindow("TForm1", "Form1", recorder.Id(), 20000), nullptr);
    EXPECT_EQ(RecorderControl("stop-at 202613251830"), 1);
    HWND box = e2e::WaitForWindow("#32770", nullptr, recorder.Id(), 5000);
    ASSERT_NE(box, nullptr);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(recorder.Wait(1000), -1);  // the recording goes on
    EXPECT_EQ(RecorderControl("close"), 0);
    EXPECT_EQ(recorder.Wait(10000), 0);
}

TEST(PackageKellomar, OpensItsDialogOnTheShippedPlaylistAndSavesIntoIt) {
    Started kellomar(CommandLine(Installed("Kellomar.exe")), Installed(""));
    HWND dialog = e2e::WaitForWindow("#32770", "Kellomar", kellomar.Id(), 30000);
    ASSERT_NE(dialog, nullptr);
    for (int i = 0; i < 300 && !IsWindowVisible(dialog); ++i) Sleep(100);
    ASSERT_TRUE(IsWindowVisible(dialog));
    HWND presets = GetDlgItem(dialog, 1014);
    EXPECT_EQ(SendMessageW(presets, LB_GETCOUNT, 0, 0), 0);

    // "Ajouter", then "Sauver", as the user clicks them.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(3, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, 3)));
    EXPECT_EQ(SendMessageW(presets, LB_GETCOUNT, 0, 0), 1);
    Sleep(300);
    e2e::SaveScreenshot("package-kellomar-dialog", dialog);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    EXPECT_EQ(kellomar.Wait(30000), 0);
    EXPECT_EQ(e2e::ReadFileBytes(Installed("Listes\\Tuner.m3u")).rfind("#EXTM3U\r\n#EXTINF:0,000 - Nouveau\r\n", 0), 0u);
}

}  // namespace
