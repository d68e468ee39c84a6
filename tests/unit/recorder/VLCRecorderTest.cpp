/*
 * Checks FolderRecorder against a fake of the engine entry points that logs each call as a line in
 * Calls(), with OnPlay and OnCleanUp hooks. The first Play creates and initialises an instance,
 * sets conf:: lines as engine variables, clears the playlist, adds the target with its options and
 * plays. A later Play cleans up first and reuses the instance. An address with carriage returns
 * becomes an .m3u file in the Listes folder, named after the application handle and removed after
 * playing.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <memory>

#include "VLCRecordingEngine.h"
#include "FolderRecorder.h"
#include "recorder/engine/VLCLib.h"
#include "recorder/engine/uVMOVLCRecorder.h"
#include "vcl/Forms.h"
#include "vcl/rtl/SysUtils.h"

namespace fs = std::filesystem;
using vlc_test::Calls;

namespace {

// The same address as passed in and as AddTarget shows it once converted to UTF-8.
const char kAddress[] = "dshow://cha\xEEne";
const char kAddressUtf8[] = "dshow://cha\xC3\xAEne";

class VLCRecorderTest : public testing::Test {
protected:
    VLCRecorderTest() {
        // The counter and the application handle give every fixture its own root, removed with the
        // fixture.
        static int counter = 0;
        root_ = fs::temp_directory_path() /
                ("velmora-recorder-" + std::to_string(app_.Handle()) + "-" + std::to_string(++counter));
        fs::create_directories(root_ / "Listes");
    }
    ~VLCRecorderTest() override { fs::remove_all(root_); }

    std::string ListesFolder() const { return (root_ / "Listes").string() + "/"; }
    std::string PlaylistPath() const { return ListesFolder() + std::to_string(app_.Handle()) + ".m3u"; }
    std::unique_ptr<FolderRecorder> MakeRecorder() {
        return std::make_unique<FolderRecorder>(ListesFolder(), engine_.Binding(), app_);
    }
    static std::vector<std::string> CallsFrom(size_t first) {
        // The calls logged from index first on, to see what one step added.
        return {Calls().begin() + static_cast<std::ptrdiff_t>(first), Calls().end()};
    }

    vcl::TApplication app_;
    vlc_test::RecordingEngine engine_;
    fs::path root_;
};

TEST_F(VLCRecorderTest, FirstPlayCreatesInitialisesSetsAddsAndStartsThenWaits) {
    auto recorder = MakeRecorder();
    ASSERT_TRUE(recorder->VLCReady());
    ASSERT_EQ(recorder->VLCInstance(), -1);

    auto started = std::chrono::steady_clock::now();
    // Plain options are mixed with conf:: settings. conf::b=texte=x shows that a text setting
    // stops at the second equals sign.
    recorder->Play(kAddress, "conf::a=5\rsout=#std{dst=\"r\xE9" "c.ts\"}\rconf::b=texte=x\rfile-caching=500", 0);
    auto elapsed = std::chrono::steady_clock::now() - started;

    // Init gets the engine folder as its only argument and only conf:: lines become variables.
    // Still, all four lines reach AddTarget, with the address converted.
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "Create",
                           "Init 7 argc=1 argv=\"C:\\Programmes\\VLC\\\",null",
                           "VariableSet 7 \"conf::a\" int=5",
                           "VariableSet 7 \"conf::b\" text=\"texte\"",
                           "PlaylistClear 7",
                           std::string("AddTarget 7 \"") + kAddressUtf8 +
                               "\" [\"conf::a=5\",\"sout=#std{dst=\"r\xE9" "c.ts\"}\",\"conf::b=texte=x\","
                               "\"file-caching=500\"] count=4 mode=1 position=0",
                           "Play 7",
                       }));
    // The instance number is kept once Create returned it; before that it is -1.
    EXPECT_EQ(recorder->VLCInstance(), 7);
    // Play itself takes at least a second.
    EXPECT_GE(elapsed, std::chrono::milliseconds(1000));
}

TEST_F(VLCRecorderTest, AnUnknownEngineFolderIsPassedAsAnEmptyFirstArgument) {
    engine_.Binding().VLCDir.clear();  // the library came from the standard search; no folder here
    auto recorder = MakeRecorder();
    recorder->Play(kAddress, "", 0);
    ASSERT_GE(Calls().size(), 2u);
    // Index 1 is Init, right after Create.
    EXPECT_EQ(Calls()[1], "Init 7 argc=1 argv=\"\",null");
}

TEST_F(VLCRecorderTest, SecondPlayEndsTheRunningRecordingFirstAndReusesTheInstance) {
    auto recorder = MakeRecorder();
    recorder->Play(kAddress, "conf::a=1\rx", 0);
    size_t first = Calls().size();
    recorder->Play("udp://@239.0.0.1:1234", "conf::a=2\ry", 0);

    // No Create or Init again: the running recording is cleaned up, then the same instance is set
    // up anew.
    EXPECT_EQ(CallsFrom(first), (std::vector<std::string>{
                                    "CleanUp 7",
                                    "VariableSet 7 \"conf::a\" int=2",
                                    "PlaylistClear 7",
                                    "AddTarget 7 \"udp://@239.0.0.1:1234\" [\"conf::a=2\",\"y\"] count=2 mode=1 position=0",
                                    "Play 7",
                                }));
    EXPECT_EQ(recorder->VLCInstance(), 7);
}

TEST_F(VLCRecorderTest, EmptyOptionTextPassesTheTargetUnconvertedWithoutArray) {
    auto recorder = MakeRecorder();
    recorder->Play(kAddress, "", 0);
    // Skipping Create and Init, the raw address goes with a null array when there is no option
    // text.
    EXPECT_EQ(CallsFrom(2), (std::vector<std::string>{
                                "PlaylistClear 7",
                                std::string("AddTarget 7 \"") + kAddress + "\" null count=0 mode=1 position=0",
                                "Play 7",
                            }));
}

TEST_F(VLCRecorderTest, OptionLinesAreSplitAtEveryBreakAndEmptyOnesDropped) {
    struct Case {
        const char* options;
        const char* optionsShown;
    } cases[] = {
        {"a\r\n\r\nb\nc\r", "[\"a\",\"b\",\"c\"] count=3"},
        {"\r", "null count=0"},
    };
    for (const Case& c : cases) {
        Calls().clear();
        auto recorder = MakeRecorder();
        recorder->Play(kAddress, c.options, 0);
        // Create, Init, PlaylistClear, AddTarget, Play: no conf:: line means no variables.
        ASSERT_EQ(Calls().size(), 5u) << c.options;
        // Breaks are \r, \n or \r\n and empty lines are dropped. A lone \r leaves no option, but
        // the text is not empty, so the address is still converted.
        EXPECT_EQ(Calls()[3], std::string("AddTarget 7 \"") + kAddressUtf8 + "\" " + c.optionsShown +
                                  " mode=1 position=0");
    }
}

TEST_F(VLCRecorderTest, EngineSettingsPassIntegersAsNumbersAndTheRestAsText) {
    auto recorder = MakeRecorder();
    // Only the lower-case conf:: prefix makes a setting.
    recorder->Play(kAddress,
                   "conf::int=5\rconf::sign= -12\rconf::dollar=$1F\rconf::hex=0x10\rconf::marker=-123456\r"
                   "conf::blank\rconf::trail=5 \rconf::big=2147483648\rConf::capital=5\rsout=#std{}",
                   0);
    std::vector<std::string> settings;
    for (const std::string& call : Calls())
        if (call.starts_with("VariableSet")) settings.push_back(call);
    // Leading spaces, $ hex and 0x hex read as integers. A trailing space, a missing value,
    // 2147483648 (one past the 32-bit range) and -123456 go as text.
    EXPECT_EQ(settings, (std::vector<std::string>{
                            "VariableSet 7 \"conf::int\" int=5",
                            "VariableSet 7 \"conf::sign\" int=-12",
                            "VariableSet 7 \"conf::dollar\" int=31",
                            "VariableSet 7 \"conf::hex\" int=16",
                            "VariableSet 7 \"conf::marker\" text=\"-123456\"",
                            "VariableSet 7 \"conf::blank\" text=\"\"",
                            "VariableSet 7 \"conf::trail\" text=\"5 \"",
                            "VariableSet 7 \"conf::big\" text=\"2147483648\"",
                        }));
    // All ten lines, Conf:: included, still reach AddTarget, the call before Play.
    EXPECT_NE(Calls()[Calls().size() - 2].find("\"Conf::capital=5\",\"sout=#std{}\"] count=10"), std::string::npos);
}

TEST_F(VLCRecorderTest, MultiLineAddressIsHandedOverAsPlaylistThatIsDeletedAfterwards) {
    std::string seenAtPlay;
    bool existedAtPlay = false;
    // Runs inside the fake Play, to see the playlist while the engine reads it.
    vlc_test::OnPlay() = [&] {
        existedAtPlay = fs::exists(PlaylistPath());
        seenAtPlay = vlc_test::ReadWholeFile(PlaylistPath());
    };
    auto recorder = MakeRecorder();
    // Carriage returns split the address, and the expected file shows which option lines are kept.
    // The first line, the address itself, comes last under an #EXTM3U header.
    recorder->Play("dshow://\r\n#EXTVLCOPT:dshow-vdev=Cam\xE9ra\r#EXTVLCOPT:no-video\r\n"
                   "#EXTVLCOPT:dshow-size=720x576#EXTVLCOPT:ts-es-id-pid",
                   "file-caching=500", 0);

    EXPECT_TRUE(existedAtPlay);
    EXPECT_EQ(seenAtPlay,
              "#EXTM3U\r\n#EXTVLCOPT:dshow-vdev=Cam\xE9ra\r\n#EXTVLCOPT:dshow-size=720x576\r\ndshow://\r\n");
    ASSERT_EQ(Calls().size(), 5u);
    // The target is then the playlist path, unconverted, with the option lines as given.
    EXPECT_EQ(Calls()[3], "AddTarget 7 \"" + PlaylistPath() + "\" [\"file-caching=500\"] count=1 mode=1 position=0");
    EXPECT_FALSE(fs::exists(PlaylistPath()));
}

TEST_F(VLCRecorderTest, AddressWithLineFeedsOnlyIsSingleLine) {
    auto recorder = MakeRecorder();
    // A line feed alone does not split the address; it goes as one target.
    recorder->Play("dshow://\n#EXTVLCOPT:no-video", "", 0);
    ASSERT_EQ(Calls().size(), 5u);
    EXPECT_EQ(Calls()[3], "AddTarget 7 \"dshow://\n#EXTVLCOPT:no-video\" null count=0 mode=1 position=0");
}

TEST_F(VLCRecorderTest, SingleLineAddressWritesNothingButDeletesALeftOverPlaylist) {
    // A playlist left over is still there during Play and removed afterwards.
    std::ofstream(PlaylistPath(), std::ios::binary) << "old";
    std::string seenAtPlay;
    vlc_test::OnPlay() = [&] { seenAtPlay = vlc_test::ReadWholeFile(PlaylistPath()); };
    auto recorder = MakeRecorder();
    recorder->Play(kAddress, "x", 0);
    EXPECT_EQ(seenAtPlay, "old");
    EXPECT_FALSE(fs::exists(PlaylistPath()));
}

TEST_F(VLCRecorderTest, MissingPlaylistFolderRaisesAFileErrorAfterTheRunningRecordingEnded) {
    auto recorder = MakeRecorder();
    fs::remove_all(root_ / "Listes");
    recorder->Play(kAddress, "x", 0);  // nothing to write, nothing to delete
    size_t first = Calls().size();
    // Clean-up and the conf:: variable come before the playlist write raises EFCreateError.
    // PlaylistClear and AddTarget never follow, and the folder is not recreated.
    EXPECT_THROW(recorder->Play("dshow://\r#EXTVLCOPT:a", "conf::a=1\rx", 0), vcl::EFCreateError);
    EXPECT_EQ(CallsFrom(first), (std::vector<std::string>{"CleanUp 7", "VariableSet 7 \"conf::a\" int=1"}));
    EXPECT_FALSE(fs::exists(root_ / "Listes"));
}

TEST_F(VLCRecorderTest, StopStopsTheInstanceOnlyOnceOneExists) {
    auto recorder = MakeRecorder();
    recorder->Stop();
    // Before any Play there is no instance, so Stop calls nothing.
    EXPECT_TRUE(Calls().empty());
    recorder->Play(kAddress, "", 0);
    size_t first = Calls().size();
    recorder->Stop();
    EXPECT_EQ(CallsFrom(first), (std::vector<std::string>{"Stop 7"}));
    // Stop keeps the instance number for a later Play.
    EXPECT_EQ(recorder->VLCInstance(), 7);
}

TEST_F(VLCRecorderTest, DestructionCleansUpARunningInstanceOnly) {
    // A recorder that never played makes no call when destroyed.
    MakeRecorder().reset();
    EXPECT_TRUE(Calls().empty());

    auto recorder = MakeRecorder();
    recorder->Play(kAddress, "", 0);
    size_t first = Calls().size();
    recorder.reset();
    EXPECT_EQ(CallsFrom(first), (std::vector<std::string>{"CleanUp 7"}));
}

TEST_F(VLCRecorderTest, DestructionShowsAnEngineErrorOfTheCleanUpAndCarriesOn) {
    struct Case {
        const char* name;
        const char* shown;
    } cases[] = {
        {"", "\rVLC_CleanUp\rmoteur en panne\n"},
        {"Enregistreur", "Enregistreur\rVLC_CleanUp\rmoteur en panne\n"},
    };
    for (const Case& c : cases) {
        auto recorder = MakeRecorder();
        recorder->Name = c.name;
        recorder->Play(kAddress, "", 0);
        // The fake CleanUp now throws; the hook is reset after each case so later tests see a
        // working engine.
        vlc_test::OnCleanUp() = [] { throw vcl::Exception("moteur en panne"); };
        testing::internal::CaptureStderr();
        recorder.reset();
        // The destructor does not throw. It writes the recorder's name, the failing entry point
        // and the message to stderr, and an empty name still leaves its carriage return.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.shown);
        vlc_test::OnCleanUp() = nullptr;
    }
}

TEST_F(VLCRecorderTest, AnEngineLoadedBeforeSparesTheLoading) {
    // A result already set counts as loaded, so the recorder neither loads again nor changes the
    // result.
    engine_.Binding().VLCResult = 99;
    auto recorder = MakeRecorder();
    EXPECT_TRUE(recorder->VLCReady());
    EXPECT_EQ(engine_.Binding().VLCResult, 99);
    EXPECT_EQ(recorder->ErrorText(), "");
    EXPECT_EQ(recorder->State(), pstStop);
    EXPECT_EQ(recorder->Speed(), spdNormal);
    EXPECT_FALSE(recorder->Installed());
}

// A library without the engine's names stands for an incomplete libvlc.
TEST_F(VLCRecorderTest, AnIncompleteEngineLeavesTheRecorderIdle) {
    VLCBinding incomplete;
    // libc lacks the engine's entry points.
    incomplete.VLCHandle = platform::LoadDynamicLibrary("libc.so.6");
    ASSERT_NE(incomplete.VLCHandle, nullptr);
    auto recorder = std::make_unique<FolderRecorder>(ListesFolder(), incomplete, app_);
    dlclose(incomplete.VLCHandle);
    EXPECT_EQ(incomplete.VLCResult, kVLCIncomplete);
    EXPECT_FALSE(incomplete.VLCLoaded);
    EXPECT_EQ(incomplete.VLC_Create, nullptr);
    EXPECT_FALSE(recorder->VLCReady());
    EXPECT_EQ(recorder->ErrorText(), "libvlc.dll invalide ?!");

    InstallRecorderCalls(incomplete, vlc_test::FakeCalls());  // calls would now be seen rather than crash
    std::ofstream(PlaylistPath(), std::ios::binary) << "old";
    // Not ready, the recorder writes no playlist even for a multi-line address and sends nothing
    // to the engine.
    recorder->Play("dshow://\r#EXTVLCOPT:a", "conf::a=1", 0);
    EXPECT_EQ(recorder->ErrorText(), "libvlc.dll invalide ?!");
    recorder->Stop();
    recorder.reset();
    // No engine call at all, and the left-over playlist keeps its content.
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(vlc_test::ReadWholeFile(PlaylistPath()), "old");
}

}  // namespace
