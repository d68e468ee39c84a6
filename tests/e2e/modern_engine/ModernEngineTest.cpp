// Velmora_Recorder.exe with a libvlc.dll that exports only today's interface:
// the recorder records through the adapter, one engine instance for the whole
// run, a new player for every start.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <sstream>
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

const char kAddress[] = "udp://@239.1.1.1:1234";

// The first word of every logged call: the entry point.
std::vector<std::string> EntryPoints(const std::vector<std::string>& calls) {
    std::vector<std::string> names;
    for (const std::string& call : calls) names.push_back(call.substr(0, call.find(' ')));
    return names;
}

int Count(const std::vector<std::string>& calls, const std::string& start) {
    int count = 0;
    for (const std::string& call : calls) count += call.rfind(start, 0) == 0;
    return count;
}

// The calls of one start: the temporary playlist read, its entry given the options, played.
std::vector<std::string> StartCalls() {
    return {"libvlc_media_new_path",           "libvlc_media_parse_with_options", "libvlc_media_get_parsed_status",
            "libvlc_media_subitems",           "libvlc_media_list_lock",          "libvlc_media_list_count",
            "libvlc_media_list_item_at_index", "libvlc_media_list_unlock",        "libvlc_media_list_release",
            "libvlc_media_release",            "libvlc_media_add_option",         "libvlc_media_add_option",
            "libvlc_media_add_option",         "libvlc_media_add_option",         "libvlc_media_add_option",
            "libvlc_media_add_option",         "libvlc_media_add_option",         "libvlc_media_add_option",
            "libvlc_media_player_new_from_media", "libvlc_media_release",         "libvlc_media_player_play",
            "libvlc_media_player_play"};
}

// The recorder and today's engine (libvlc.dll with its libvlccore.dll) in
// a fresh folder, with one profile "Copie" that copies the stream into TS.
void InstallRecorderWithTodaysEngine(const e2e::TempFolder& folder) {
    ASSERT_TRUE(e2e::CopyInto(e2e::HarnessPath("VELMORA_BIN") + "\\Velmora_Recorder.exe", folder / "Velmora_Recorder.exe"));
    e2e::MakeFolder(folder / "Programmations");
    e2e::MakeFolder(folder / "Listes");
    e2e::MakeFolder(folder / "VLC");
    for (const char* library : {"libvlc.dll", "libvlccore.dll"})
        ASSERT_TRUE(e2e::CopyInto(e2e::HarnessPath("VELMORA_STUBS") + "\\modern\\" + library,
                                  folder / (std::string("VLC\\") + library)));
    e2e::WriteFileBytes(folder / "Programmations\\profils.xml",
                        "<profil nom=\"Copie\" enc=\"ts\" zoom=\"1\"></profil>\r\n");
}

std::string Order(const std::string& mrl, const std::string& fileName) {
    return "ENR_START=" + CompactInMinutes(0) + " ENR_STOP=" + CompactInMinutes(120) + " ENR_TITLE=" +
           Hex("Journal") + " ENR_CHANNEL=" + Hex("Cha\xEEne 2") + " ENR_MRL=" + Hex(mrl) +
           " ENR_PROFILE=" + Hex("Copie") + " ENR_FILENAME=" + Hex(fileName) + " ENR_MODE=TS";
}

// The stand-in writes for 1.5 s after each start, then stalls, so that the
// recorder restarts its input.
TEST(ModernEngineTest, TheRecorderRecordsRestartsAndStopsThroughTodaysInterface) {
    e2e::TempFolder folder("modern-engine");
    InstallRecorderWithTodaysEngine(folder);
    const std::string program = folder / "Velmora_Recorder.exe";
    const std::string log = folder / "libvlc.log";
    const std::string arguments =
        Order(std::string(kAddress) + "\r\n#EXTVLCOPT:network-caching=300", "enregistrement.ts");
    e2e::Process recorder(program, arguments, folder.Path(),
                          std::vector<std::pair<std::string, std::string>>{{"VELMORA_STUB_LOG", log},
                                                                           {"VELMORA_STUB_STALL_AFTER_MS", "1500"}});
    ASSERT_TRUE(recorder.Started());
    HWND window = e2e::WaitForWindow("TForm1", "Form1", recorder.Id(), 20000);
    ASSERT_NE(window, nullptr);

    auto calls = [&] { return Lines(e2e::ReadFileBytes(log)); };
    ASSERT_TRUE(WaitUntil(10000, [&] { return Count(calls(), "libvlc_media_player_play player=1") == 1; }));
    std::vector<std::string> first = calls();
    std::vector<std::string> expected = {"libvlc_new"};
    for (const std::string& name : StartCalls()) expected.push_back(name);
    EXPECT_EQ(EntryPoints(first), expected) << e2e::ReadFileBytes(log);
    ASSERT_EQ(first.size(), expected.size());
    EXPECT_EQ(first[0], "libvlc_new argc=0 -> instance=1");
    // The temporary playlist in "Listes", read before the recorder deletes it.
    EXPECT_EQ(first[1].rfind("libvlc_media_new_path instance=1 path=\"", 0), 0u) << first[1];
    EXPECT_NE(first[1].find("\\x5CListes\\x5C"), std::string::npos) << first[1];
    EXPECT_NE(first[1].find(".m3u\" -> media=1"), std::string::npos) << first[1];
    EXPECT_NE(first[2].find("read=\"#EXTM3U\\x0D\\x0A#EXTVLCOPT:network-caching=300\\x0D\\x0A" + std::string(kAddress) +
                            "\\x0D\\x0A\""),
              std::string::npos)
        << first[2];
    EXPECT_EQ(first[7], "libvlc_media_list_item_at_index list=1 index=0 -> media=2 mrl=\"" + std::string(kAddress) +
                            "\" option=\":network-caching=300\"");
    EXPECT_EQ(first[11],
              "libvlc_media_add_option media=2 option=\":sout=#duplicate{dst=std{access=file{append},mux=ts,"
              "dst=\\x22enregistrement.ts\\x22}}\"");
    EXPECT_EQ(first[12], "libvlc_media_add_option media=2 option=\":sout-file-append\"");
    EXPECT_EQ(first[13], "libvlc_media_add_option media=2 option=\":file-caching=500\"");
    EXPECT_EQ(first[19], "libvlc_media_player_new_from_media media=2 -> player=1");
    EXPECT_EQ(first[22], "libvlc_media_player_play output=\"enregistrement.ts\"");
    EXPECT_TRUE(WaitUntil(3000, [&] { return FileSize(folder / "enregistrement.ts") > 0; }));

    // No growth for more than 25 s: the same instance gets a new player.
    ASSERT_TRUE(WaitUntil(45000, [&] { return Count(calls(), "libvlc_media_player_play player=2") == 1; }));
    std::vector<std::string> restart = calls();
    restart.erase(restart.begin(), restart.begin() + static_cast<std::ptrdiff_t>(first.size()));
    expected = {"libvlc_media_player_stop", "libvlc_media_player_release"};
    for (const std::string& name : StartCalls()) expected.push_back(name);
    EXPECT_EQ(EntryPoints(restart), expected) << e2e::ReadFileBytes(log);
    ASSERT_EQ(restart.size(), expected.size());
    EXPECT_EQ(restart[0], "libvlc_media_player_stop player=1");
    EXPECT_EQ(restart[1], "libvlc_media_player_release player=1");
    EXPECT_EQ(restart[2].rfind("libvlc_media_new_path instance=1 ", 0), 0u) << restart[2];

    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(recorder.Wait(10000), 0);
    std::vector<std::string> all = calls();
    EXPECT_EQ(std::vector<std::string>(all.end() - 3, all.end()),
              (std::vector<std::string>{"libvlc_media_player_stop player=2", "libvlc_media_player_stop player=2",
                                        "libvlc_media_player_release player=2"}));
    EXPECT_EQ(Count(all, "libvlc_new"), 1);
    EXPECT_EQ(Count(all, "libvlc_release"), 0);
    EXPECT_GT(FileSize(folder / "enregistrement.ts"), 0u);
}

// Today's engine takes its texts in UTF-8 and writes the file under the name
// they spell; the recorder measures that very file, so it sees it grow and
// never restarts an input that records.
TEST(ModernEngineTest, AnAccentedFileNameReachesTodaysEngineInUtf8AndIsWatched) {
    e2e::TempFolder folder("modern-engine-utf8");
    InstallRecorderWithTodaysEngine(folder);
    const std::string fileName = "\xE9mission sp\xE9" "ciale \x80.ts";  // Windows-1252, as the order carries it
    const std::string log = folder / "libvlc.log";
    e2e::Process recorder(folder / "Velmora_Recorder.exe", Order("udp://@239.1.1.1:1234/cha\xEEne", fileName),
                          folder.Path(), {{"VELMORA_STUB_LOG", log}});
    ASSERT_TRUE(recorder.Started());
    HWND window = e2e::WaitForWindow("TForm1", "Form1", recorder.Id(), 20000);
    ASSERT_NE(window, nullptr);
    auto calls = [&] { return Lines(e2e::ReadFileBytes(log)); };
    ASSERT_TRUE(WaitUntil(10000, [&] { return Count(calls(), "libvlc_media_player_play player=1") == 1; }));
    const std::string text = e2e::ReadFileBytes(log);
    EXPECT_NE(text.find("mrl=\"udp://@239.1.1.1:1234/cha\\xC3\\xAEne\""), std::string::npos) << text;
    EXPECT_NE(text.find("dst=\\x22\\xC3\\xA9mission sp\\xC3\\xA9" "ciale \\xE2\\x82\\xAC.ts\\x22"), std::string::npos)
        << text;
    EXPECT_TRUE(WaitUntil(3000, [&] { return FileSize(folder / fileName) > 0; }));

    // Past the 25 s without growth after which a stalled input is restarted.
    Sleep(32000);
    EXPECT_EQ(Count(calls(), "libvlc_media_player_play player="), 1) << e2e::ReadFileBytes(log);
    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(recorder.Wait(10000), 0);
}

}  // namespace
