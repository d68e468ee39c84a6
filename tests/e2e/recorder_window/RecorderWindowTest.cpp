// The recorder started as the scheduler starts it, watched from outside:
// its window, the messages it answers, its start-up errors and its end.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/Orders.h"
#include "common/WineTest.h"

namespace {

using e2e::CompactInMinutes;
using e2e::FileSize;
using e2e::Hex;
using e2e::Lines;
using e2e::WaitUntil;

constexpr UINT kTrayMessage = WM_USER + 2;
constexpr UINT kSetStopMessage = WM_USER + 19;
const char kApplicationTitle[] = "Enregistreur Velmora";
const char kRecordingTitle[] = "Enregistreur Velmora - Le journal de 20h";

char LocaleSeparator(LCTYPE kind) {
    char text[8] = {};
    GetLocaleInfoA(LOCALE_USER_DEFAULT, kind, text, sizeof text);
    return text[0];
}

// The program copied into a fresh folder with its profiles, started with an order.
class Recorder {
public:
    // `lockProfiles`: the profiles are held open without sharing until ReleaseProfiles,
    // so that the recorder cannot read them.
    explicit Recorder(const std::string& arguments, bool withEngine = false, bool lockProfiles = false)
        : folder_("recorder-window") {
        e2e::CopyInto(e2e::HarnessPath("VELMORA_BIN") + "\\Velmora_Recorder.exe", Program());
        e2e::MakeFolder(folder_ / "Programmations");
        e2e::MakeFolder(folder_ / "Listes");
        e2e::WriteFileBytes(folder_ / "Programmations\\profils.xml", kProfiles);
        if (lockProfiles)
            profilesLock_ = CreateFileA((folder_ / "Programmations\\profils.xml").c_str(), GENERIC_READ, 0, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (withEngine) {
            e2e::MakeFolder(folder_ / "VLC");
            e2e::CopyInto(e2e::HarnessPath("VELMORA_STUBS") + "\\complete\\libvlc.dll", folder_ / "VLC\\libvlc.dll");
        }
        process_ = std::make_unique<e2e::Process>(
            Program(), arguments, folder_.Path(),
            std::vector<std::pair<std::string, std::string>>{{"VELMORA_STUB_LOG", LogPath()},
                                                              {"VELMORA_STUB_STALL_AFTER_MS", "1500"}});
    }

    ~Recorder() { ReleaseProfiles(); }
    void ReleaseProfiles() {
        if (profilesLock_ != INVALID_HANDLE_VALUE) CloseHandle(profilesLock_);
        profilesLock_ = INVALID_HANDLE_VALUE;
    }

    std::string Program() const { return folder_ / "Velmora_Recorder.exe"; }
    std::string Path(const std::string& name) const { return folder_ / name; }
    std::string LogPath() const { return folder_ / "libvlc.log"; }
    e2e::Process& Process() { return *process_; }
    // The window once its creation has read the order and the profiles: the form exists
    // before, and the application takes the recording's title last.
    HWND WaitForWindow() {
        HWND window = e2e::WaitForWindow("TForm1", "Form1", process_->Id(), 20000);
        if (!window || !e2e::WaitForWindow("TApplication", kRecordingTitle, process_->Id(), 20000)) return nullptr;
        return window;
    }
    // The standard error box, captioned with the application's title.
    HWND WaitForErrorBox(const std::string& caption = kApplicationTitle) {
        return e2e::WaitForWindow("#32770", caption.c_str(), process_->Id(), 20000);
    }

    static constexpr const char* kProfiles =
        "<profil nom=\"TNT\" enc=\"ts\" vcodec=\"-1\" acodec=\"-1\" adeb=\"\" vdeb=\"\" acan=\"\" fps=\"\" "
        "zoom=\"1\" st=\"\" exfic=\"\" expar=\"\"/>\r\n";

private:
    e2e::TempFolder folder_;
    HANDLE profilesLock_ = INVALID_HANDLE_VALUE;
    std::unique_ptr<e2e::Process> process_;
};

std::string GoodOrder(const std::string& start, const std::string& stop, const std::string& fileName = "") {
    return "ENR_START=" + start + " ENR_STOP=" + stop + " ENR_TITLE=" + Hex("Le journal de 20h") +
           " ENR_CHANNEL=" + Hex("Cha\xEEne 2") + " ENR_MRL=" + Hex("udp://@239.1.1.1:1234") +
           " ENR_PROFILE=" + Hex("TNT") + " ENR_FILENAME=" + Hex(fileName) + " ENR_MODE=ts";  // the icons "TS_1" and "TS_2", named in any case
}

// The stop-time message for a compact date-time text: year × 100 + month, day × 10000 + hour × 100 + minute.
void SendStopTime(HWND window, const std::string& compact) {
    WPARAM date = std::stoi(compact.substr(0, 4)) * 100 + std::stoi(compact.substr(4, 2));
    LPARAM time = std::stoi(compact.substr(6, 2)) * 10000 + std::stoi(compact.substr(8, 2)) * 100 +
                  std::stoi(compact.substr(10, 2));
    EXPECT_EQ(SendMessageA(window, kSetStopMessage, date, time), 0);
}

TEST(RecorderWindowTest, ShowsItsBorderlessRoundedWindowAndEndsOnClose) {
    Recorder recorder(GoodOrder(CompactInMinutes(0), CompactInMinutes(120)));
    HWND window = recorder.WaitForWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitUntil(5000, [&] { return IsWindowVisible(window) != FALSE; }));
    Sleep(500);
    e2e::SaveScreenshot("recorder_window_at_start");

    RECT bounds;
    GetWindowRect(window, &bounds);
    EXPECT_EQ(bounds.left, 306);
    EXPECT_EQ(bounds.top, 244);
    EXPECT_EQ(bounds.right - bounds.left, 392);
    EXPECT_EQ(bounds.bottom - bounds.top, 124);
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 392);
    EXPECT_EQ(client.bottom, 124);

    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(window, region), ERROR);
    EXPECT_FALSE(PtInRegion(region, 0, 0));
    EXPECT_FALSE(PtInRegion(region, 391, 123));
    EXPECT_TRUE(PtInRegion(region, 5, 5));
    EXPECT_TRUE(PtInRegion(region, 196, 60));
    DeleteObject(region);

    EXPECT_NE(e2e::WaitForWindow("TApplication", kRecordingTitle, recorder.Process().Id(), 2000), nullptr);

    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(recorder.Process().Wait(10000), 0);
}

// The recorder reads the cursor itself; under Wine a move reaches other
// processes a moment later, so wait until it has landed.
void MoveCursorTo(int x, int y) {
    SetCursorPos(x, y);
    POINT at{};
    for (int tries = 0; tries < 50 && (!GetCursorPos(&at) || at.x != x || at.y != y); ++tries) Sleep(20);
    Sleep(100);
}

struct HitCase {
    const char* place;
    int x, y;
    LRESULT expected;
};

TEST(RecorderWindowTest, LogoTitleAndChannelDragTheWindow) {
    Recorder recorder(GoodOrder(CompactInMinutes(0), CompactInMinutes(120)));
    HWND window = recorder.WaitForWindow();
    ASSERT_NE(window, nullptr);
    const HitCase cases[] = {
        {"logo", 50, 60, HTCAPTION},          {"logo over the heading", 50, 17, HTCAPTION},
        {"channel", 120, 30, HTCAPTION},      {"title", 200, 60, HTCAPTION},
        {"heading", 200, 8, HTCLIENT},        {"gauge", 200, 104, HTCLIENT},
        {"gauge frame", 144, 96, HTCLIENT},   {"size", 250, 86, HTCLIENT},
        {"start time", 140, 86, HTCLIENT},    {"empty corner", 380, 118, HTCLIENT},
    };
    for (const HitCase& c : cases) {
        MoveCursorTo(306 + c.x, 244 + c.y);
        LRESULT hit = SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(306 + c.x, 244 + c.y));
        EXPECT_EQ(hit, c.expected) << c.place;
    }
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(recorder.Process().Wait(10000), 0);
}

TEST(RecorderWindowTest, HidesAndComesBackOnlyOnALeftPressOnTheIcon) {
    Recorder recorder(GoodOrder(CompactInMinutes(0), CompactInMinutes(120)));
    HWND window = recorder.WaitForWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitUntil(5000, [&] { return IsWindowVisible(window) != FALSE; }));

    // "Masquer" hides the window.
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(350, 9));
    PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(350, 9));
    EXPECT_TRUE(WaitUntil(3000, [&] { return !IsWindowVisible(window); }));

    SendMessageA(window, kTrayMessage, 0, WM_RBUTTONDOWN);
    SendMessageA(window, kTrayMessage, 0, WM_MOUSEMOVE);
    EXPECT_FALSE(IsWindowVisible(window));
    SendMessageA(window, kTrayMessage, 0, WM_LBUTTONDOWN);
    EXPECT_TRUE(IsWindowVisible(window));
    Sleep(300);
    e2e::SaveScreenshot("recorder_window_after_tray_press");

    // The first monitor tick hides it once; shown again, it stays.
    Sleep(6000);
    EXPECT_FALSE(IsWindowVisible(window));
    SendMessageA(window, kTrayMessage, 0, WM_LBUTTONDOWN);
    Sleep(5500);
    EXPECT_TRUE(IsWindowVisible(window));

    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(recorder.Process().Wait(10000), 0);
}

// Whether the notification area holds the window's icon: changing nothing of
// an icon succeeds only when the icon is there.
bool HasTrayIcon(HWND window) {
    NOTIFYICONDATAA icon = {};
    icon.cbSize = NOTIFYICONDATAA_V1_SIZE;
    icon.hWnd = window;
    icon.uID = 0;
    return Shell_NotifyIconA(NIM_MODIFY, &icon) != FALSE;
}

// A restarted shell has lost every icon and says so to every top-level window.
TEST(RecorderWindowTest, TheIconComesBackWhenTheShellRestarts) {
    Recorder recorder(GoodOrder(CompactInMinutes(0), CompactInMinutes(120)));
    HWND window = recorder.WaitForWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitUntil(5000, [&] { return HasTrayIcon(window); }));

    NOTIFYICONDATAA lost = {};
    lost.cbSize = NOTIFYICONDATAA_V1_SIZE;
    lost.hWnd = window;
    ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &lost));
    // The icon tick only changes the icon it believes is there.
    Sleep(3500);
    ASSERT_FALSE(HasTrayIcon(window));

    SendMessageA(window, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    EXPECT_TRUE(HasTrayIcon(window));
    // It goes on swapping the icon, and takes it away at the end.
    Sleep(3500);
    EXPECT_TRUE(HasTrayIcon(window));
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(recorder.Process().Wait(10000), 0);
    EXPECT_FALSE(HasTrayIcon(window));
}

TEST(RecorderWindowTest, AMovedStopTimeKeepsOrEndsTheRecording) {
    Recorder recorder(GoodOrder(CompactInMinutes(-10), CompactInMinutes(120)));
    HWND window = recorder.WaitForWindow();
    ASSERT_NE(window, nullptr);
    // Still ahead: the recording goes on.
    SendStopTime(window, CompactInMinutes(30));
    Sleep(1000);
    EXPECT_TRUE(recorder.Process().Running());
    // Started 10 minutes ago to stop 5 minutes ago: far beyond 102.5 %, the tick it runs ends it.
    SendStopTime(window, CompactInMinutes(-5));
    EXPECT_EQ(recorder.Process().Wait(10000), 0);
}

TEST(RecorderWindowTest, AnImpossibleStopTimeIsReportedAndChangesNothing) {
    Recorder recorder(GoodOrder(CompactInMinutes(0), CompactInMinutes(120)));
    HWND window = recorder.WaitForWindow();
    ASSERT_NE(window, nullptr);
    PostMessageA(window, kSetStopMessage, 2007 * 100 + 13, 25 * 10000 + 18 * 100 + 30);
    HWND box = recorder.WaitForErrorBox(kRecordingTitle);
    ASSERT_NE(box, nullptr);
    char ds = LocaleSeparator(LOCALE_SDATE), ts = LocaleSeparator(LOCALE_STIME), dec = LocaleSeparator(LOCALE_SDECIMAL);
    std::string expected = std::string("''2007") + ds + "13" + ds + "25 18" + ts + "30" + ts + "0" + dec +
                           "0'' ne correspond pas \xE0 une date et une heure correctes.";
    EXPECT_EQ(e2e::MessageBoxText(box), expected);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitUntil(5000, [&] { return !IsWindow(box); }));
    Sleep(1000);
    EXPECT_TRUE(recorder.Process().Running());
    e2e::SaveScreenshot("recorder_window_after_bad_stop");

    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(recorder.Process().Wait(10000), 0);
}

// Lines of the stand-in engine's log that begin with `call`.
int Calls(const std::string& log, const std::string& call) {
    int count = 0;
    for (size_t at = 0; at < log.size();) {
        size_t end = log.find('\n', at);
        if (log.compare(at, call.size(), call) == 0) ++count;
        at = end == std::string::npos ? log.size() : end + 1;
    }
    return count;
}

// The engine stand-in writes for 1.5 s after each start, then stalls.
TEST(RecorderWindowTest, RecordsOnceShownRestartsAStalledInputAndStopsTheEngineAtTheEnd) {
    // Relative to the program's working folder, where the engine writes too.
    Recorder recorder(GoodOrder(CompactInMinutes(0), CompactInMinutes(120), "enregistrement.ts"), true);
    HWND window = recorder.WaitForWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitUntil(5000, [&] { return Calls(e2e::ReadFileBytes(recorder.LogPath()), "VLC_Play instance=") == 1; }));
    std::string log = e2e::ReadFileBytes(recorder.LogPath());
    EXPECT_EQ(Calls(log, "VLC_Create"), 1);
    EXPECT_EQ(Calls(log, "VLC_AddTarget instance=1 target=\"udp://@239.1.1.1:1234\""), 1) << log;
    EXPECT_EQ(Calls(log, "VLC_Play output=\"enregistrement.ts\""), 1) << log;
    EXPECT_TRUE(WaitUntil(3000, [&] { return FileSize(recorder.Path("enregistrement.ts")) > 0; }));

    // Shown again after the first tick hid it: no second recorder, no restart.
    ASSERT_TRUE(WaitUntil(8000, [&] { return !IsWindowVisible(window); }));
    SendMessageA(window, kTrayMessage, 0, WM_LBUTTONDOWN);
    EXPECT_TRUE(IsWindowVisible(window));
    log = e2e::ReadFileBytes(recorder.LogPath());
    EXPECT_EQ(Calls(log, "VLC_Create"), 1);
    EXPECT_EQ(Calls(log, "VLC_Play instance="), 1);

    // Growth seen at the first tick (5 s); the first tick more than 25 s later restarts the input.
    ASSERT_TRUE(WaitUntil(40000, [&] { return Calls(e2e::ReadFileBytes(recorder.LogPath()), "VLC_Play instance=") == 2; }));
    log = e2e::ReadFileBytes(recorder.LogPath());
    EXPECT_EQ(Calls(log, "VLC_CleanUp"), 1) << log;
    EXPECT_EQ(Calls(log, "VLC_Create"), 1);
    EXPECT_LT(log.find("VLC_CleanUp"), log.rfind("VLC_Play instance="));

    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(recorder.Process().Wait(10000), 0);
    log = e2e::ReadFileBytes(recorder.LogPath());
    EXPECT_EQ(Calls(log, "VLC_Stop"), 1) << log;
    EXPECT_EQ(Calls(log, "VLC_CleanUp"), 2) << log;
    EXPECT_LT(log.rfind("VLC_Stop"), log.rfind("VLC_CleanUp"));
    EXPECT_EQ(Calls(log, "VLC_Destroy"), 0);
}

// An order whose planned end (102.5 % of its duration) comes about 12 s from now:
// start k minutes before this minute and stop at this minute, so that it ends
// 1.5 k seconds after this minute began.
std::string OrderEndingSoon(const std::string& fileName) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    if (now.wSecond >= 57) {  // not across a change of minute
        Sleep(4000);
        GetLocalTime(&now);
    }
    int k = (2 * (now.wSecond + 12) + 2) / 3;
    return GoodOrder(CompactInMinutes(-k), CompactInMinutes(0), fileName);
}

bool IsWrittenForm(const std::string& profiles) {
    return profiles ==
           "<profil nom=\"TNT\" enc=\"ts\" vcodec=\"-1\" acodec=\"-1\" adeb=\"\" vdeb=\"\" acan=\"\" zoom=\"1\" "
           "st=\"\" fps=\"\" exfic=\"\" expar=\"\"></profil>\r\n";
}

TEST(RecorderWindowTest, AShortRecordingEndsByItselfAndWritesTheProfilesBack) {
    Recorder recorder(OrderEndingSoon("court.ts"), true);
    ASSERT_NE(recorder.WaitForWindow(), nullptr);
    EXPECT_EQ(recorder.Process().Wait(40000), 0);

    const std::string log = e2e::ReadFileBytes(recorder.LogPath());
    std::vector<std::string> calls;
    for (size_t at = 0; at < log.size();) {
        size_t end = log.find('\n', at);
        std::string line = log.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The stand-in notes where it writes on a line of its own.
        if (line.rfind("VLC_Play output=", 0) != 0) calls.push_back(line.substr(0, line.find(' ')));
        at = end == std::string::npos ? log.size() : end + 1;
    }
    const std::vector<std::string> expected = {"VLC_Create", "VLC_Init",  "VLC_PlaylistClear", "VLC_AddTarget",
                                               "VLC_Play",   "VLC_Stop",  "VLC_CleanUp"};
    EXPECT_EQ(calls, expected) << log;
    EXPECT_NE(log.find("VLC_AddTarget instance=1 target=\"udp://@239.1.1.1:1234\" "
                       "option[0]=\"sout=#transcode{vcodec=-1,vb=,acodec=-1,ab=,channels=}:"
                       "duplicate{dst=std{access=file,mux=ts,dst=\\x22court.ts\\x22}}\" "
                       "option[1]=\"sout-file-append\" option[2]=\"file-caching=500\" "
                       "option[3]=\"http-caching=5000\" option[4]=\"mms-caching=5000\" "
                       "option[5]=\"rtsp-caching=2000\" option[6]=\"sout-twolame-mode=0\" "
                       "option[7]=\"no-demuxdump-append\" count=8 mode=1 position=0"),
              std::string::npos)
        << log;
    EXPECT_TRUE(IsWrittenForm(e2e::ReadFileBytes(recorder.Path("Programmations\\profils.xml"))));
}

TEST(RecorderWindowTest, ProfilesChangedByAnotherProgramAreNotOverwritten) {
    Recorder recorder(GoodOrder(CompactInMinutes(0), CompactInMinutes(120)));
    HWND window = recorder.WaitForWindow();
    ASSERT_NE(window, nullptr);
    const std::string edited = "<profil nom=\"Autre\" enc=\"ps\"/>\r\n";
    e2e::WriteFileBytes(recorder.Path("Programmations\\profils.xml"), edited);
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(recorder.Process().Wait(10000), 0);
    EXPECT_EQ(e2e::ReadFileBytes(recorder.Path("Programmations\\profils.xml")), edited);
}

TEST(RecorderWindowTest, ProfilesThatCouldNotBeReadAreNotReplaced) {
    Recorder recorder(GoodOrder(CompactInMinutes(0), CompactInMinutes(120)), false, true);
    HWND window = recorder.WaitForWindow();
    ASSERT_NE(window, nullptr);
    recorder.ReleaseProfiles();
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(recorder.Process().Wait(10000), 0);
    EXPECT_EQ(e2e::ReadFileBytes(recorder.Path("Programmations\\profils.xml")), Recorder::kProfiles);
}

struct StartErrorCase {
    const char* label;  // also names the screenshot
    std::string arguments;
    std::string message;
};

TEST(RecorderWindowTest, AStartUpErrorIsShownThenTheProgramEnds) {
    char ds = LocaleSeparator(LOCALE_SDATE), ts = LocaleSeparator(LOCALE_STIME), dec = LocaleSeparator(LOCALE_SDECIMAL);
    const StartErrorCase cases[] = {
        {"bad hexadecimal pair", "ENR_TITLE=41G1 ENR_STOP=" + CompactInMinutes(60),
         "'0xG1' n'est pas une valeur enti\xE8re correcte."},
        {"impossible date", "ENR_START=200713251830",
         std::string("''2007") + ds + "13" + ds + "25 18" + ts + "30" + ts + "0" + dec +
             "0'' ne correspond pas \xE0 une date et une heure correctes."},
        // Between the chain's quotes, such a name would end the file name and add options of its own.
        {"quote in the file name", GoodOrder(CompactInMinutes(0), CompactInMinutes(60), "rec\\a\"b}c,d.ts"),
         "'rec\\a\"b}c,d.ts' n'est pas un nom de fichier correct : le caract\xE8re \" y est interdit."},
        // The box shows the whole name, the NUL and the tab as their codes.
        {"control character in the file name",
         GoodOrder(CompactInMinutes(0), CompactInMinutes(60), std::string("rec\\a\0b\t.ts", 11)),
         "'rec\\a<0>b<9>.ts' n'est pas un nom de fichier correct : le caract\xE8re de code 0 y est interdit."},
    };
    for (const StartErrorCase& c : cases) {
        Recorder recorder(c.arguments, /*withEngine=*/true);
        HWND box = recorder.WaitForErrorBox();
        ASSERT_NE(box, nullptr) << c.label;
        EXPECT_EQ(e2e::MessageBoxText(box), c.message) << c.label;
        std::string screenshot = std::string("recorder_start_error_") + c.label;
        std::replace(screenshot.begin(), screenshot.end(), ' ', '_');
        e2e::SaveScreenshot(screenshot);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(recorder.Process().Wait(10000), 0) << c.label;
        // Nothing was recorded: the engine was never called.
        EXPECT_FALSE(e2e::Exists(recorder.LogPath())) << c.label;
    }
}

}  // namespace
