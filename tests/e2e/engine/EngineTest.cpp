// The libvlc binding and the recorder under Wine, with the stand-in engines
// placed where the binding looks for libvlc.dll.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/Orders.h"
#include "stubs/LogEscaping.h"
#include "common/WineTest.h"

namespace {

using e2e::CompactInMinutes;
using e2e::FileSize;
using e2e::Hex;
using e2e::Lines;
using e2e::WaitUntil;

// Key below HKEY_LOCAL_MACHINE that holds the InstallDir value the binding reads.
// InstallDirValue::Remove deletes it and then its parent key, in both registry views.
const char kInstallKey[] = "Software\\VideoLAN\\VLC";
// Exact text the probe reports as "error=" when no library could be loaded (result -1). It is
// compared byte for byte, so it must match the recorder's French message exactly.
const char kNotFound[] = "Impossible d'initialiser VLC (libvlc.dll introuvable)";
const char kInvalid[] = "libvlc.dll invalide ?!";

std::string StandIn(const char* variant) { return e2e::HarnessPath("VELMORA_STUBS") + "\\" + variant + "\\libvlc.dll"; }
std::string Complete() { return StandIn("complete"); }
std::string WithoutRootwrap() { return StandIn("without-rootwrap"); }

// Address and options are hex-encoded so that CR, quotes, spaces and non-ASCII bytes survive the
// probe's command line. The probe's RunStep splits on the second ':' and decodes both parts with
// HexDecode.
std::string PlayStep(const std::string& address, const std::string& options) {
    return "play:" + Hex(address) + ":" + Hex(options);
}

// The registry value the binding reads, set for one test and removed after it.
class InstallDirValue {
public:
    // `bytes` is stored as is, with the size given: a text's NUL must be in it.
    // `view`: the registry view written, KEY_WOW64_32KEY or KEY_WOW64_64KEY;
    // by default the one programs of the driver's own kind see.
    explicit InstallDirValue(const std::string& bytes, REGSAM view = 0) {
        // Starts from no key, so nothing left in either view by an earlier test can mix with the
        // value written here.
        Remove();
        HKEY key;
        // A view of 0 adds no WOW64 flag, so the key lands in the view the driver itself sees.
        EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kInstallKey, 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        // The size written is bytes.size() and nothing more, so a string without its NUL is stored
        // unterminated. InstallDirValue("") stores a zero-byte value, which
        // EmptyInstallDirValueCountsAsNoFolder relies on.
        EXPECT_EQ(RegSetValueExA(key, "InstallDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    ~InstallDirValue() { Remove(); }
    InstallDirValue(const InstallDirValue&) = delete;
    InstallDirValue& operator=(const InstallDirValue&) = delete;

    // From both views; a system of one kind has only one.
    static void Remove() {
        // Results are ignored, because the key may be missing in a view. "VLC" is deleted before
        // "Software\VideoLAN", since RegDeleteKeyEx does not remove a key that still has subkeys.
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
            RegDeleteKeyExA(HKEY_LOCAL_MACHINE, kInstallKey, view, 0);
            RegDeleteKeyExA(HKEY_LOCAL_MACHINE, "Software\\VideoLAN", view, 0);
        }
    }
};

// A stand-in engine as "libvlc.dll" in `folder` (with its trailing backslash).
void PlaceStandIn(const std::string& standIn, const std::string& folder) {
    // Creates the folder first, so a "VLC\" subfolder exists before the copy.
    e2e::MakeFolder(folder);
    EXPECT_TRUE(e2e::CopyInto(standIn, folder + "libvlc.dll")) << standIn;
}

// Today's engine as VLC 3 installs it: libvlc.dll and, unless left out, the
// libvlccore.dll it imports, in `folder` (with its trailing backslash).
void PlaceTodaysEngine(const std::string& folder, bool withCompanion = true) {
    PlaceStandIn(StandIn("modern"), folder);
    if (!withCompanion) return;
    // The companion is copied beside libvlc.dll. The no-companion cases leave libvlc.dll alone,
    // and the table expects result -1 with kNotFound for them.
    const std::string companion = e2e::HarnessPath("VELMORA_STUBS") + "\\modern\\libvlccore.dll";
    EXPECT_TRUE(e2e::CopyInto(companion, folder + "libvlccore.dll"));
}

// The probe program copied into a fresh folder, with the stand-in log beside it.
class ProbeFolder {
public:
    ProbeFolder() : folder_("engine") {
        EXPECT_TRUE(e2e::CopyInto(e2e::FromUnixPath(ENGINE_PROBE), Program())) << ENGINE_PROBE;
    }

    const std::string& Path() const { return folder_.Path(); }
    std::string operator/(const std::string& name) const { return folder_ / name; }
    std::string Program() const { return folder_ / "engine_probe.exe"; }
    std::string LogPath() const { return folder_ / "engine.log"; }

    // Runs the probe with its steps; answers what it wrote, key by key.
    std::map<std::string, std::string> Run(const std::vector<std::string>& steps = {}) const {
        // The output path comes first and is quoted, since temporary folders may contain spaces.
        // The hex steps and "stop" need no quoting.
        std::string arguments = "\"";
        arguments += folder_ / "probe.txt";
        arguments += "\"";
        for (const std::string& step : steps) arguments += " " + step;
        // The working folder is the probe's folder, so relative paths such as "Listes\" resolve
        // inside it.
        e2e::Process probe(Program(), arguments, folder_.Path(), {{"VELMORA_STUB_LOG", LogPath()}});
        EXPECT_TRUE(probe.Started());
        // Wait returns -1 after 60 s. The probe itself returns 2 without an output argument and 0
        // after its last step.
        EXPECT_EQ(probe.Wait(60000), 0);
        std::map<std::string, std::string> answers;
        // Splits each line at its first '=', so values may contain '='. A line without '='
        // ("instance-freed") becomes a key with an empty value. A repeated key keeps its last
        // value.
        for (const std::string& line : Lines(e2e::ReadFileBytes(folder_ / "probe.txt"))) {
            size_t equals = line.find('=');
            answers[line.substr(0, equals)] = equals == std::string::npos ? "" : line.substr(equals + 1);
        }
        return answers;
    }

    // The stand-in's log, without the address of a value passed as text,
    // which changes from run to run and fills all eight bytes in a 64-bit program.
    std::vector<std::string> EngineCalls() const {
        std::vector<std::string> calls = Lines(e2e::ReadFileBytes(LogPath()));
        for (std::string& call : calls) {
            // Replaces everything from " int=" up to " text=" with " int=* high=*". For example,
            // "name=\"conf::b\" int=1234 high=5678 text=\"-123456\"" becomes "name=\"conf::b\"
            // int=* high=* text=\"-123456\"". Lines with int= but no text=, such as conf::a's,
            // stay unchanged.
            size_t text = call.find(" text=");
            size_t number = call.find(" int=");
            if (text != std::string::npos && number != std::string::npos)
                call.replace(number, text - number, " int=* high=*");
        }
        return calls;
    }

private:
    // Removed with its content when the ProbeFolder goes, which happens only after each Run's
    // Process object has already been destroyed.
    e2e::TempFolder folder_;
};

class EngineTest : public testing::Test {
protected:
    // Clearing InstallDir before and after each test keeps a value from another test, or from
    // outside the tests, out of the binding's search.
    EngineTest() { InstallDirValue::Remove(); }
    ~EngineTest() override { InstallDirValue::Remove(); }
};

TEST_F(EngineTest, LoadOutcomesAndTheTextsTheRecorderKeeps) {
    struct Case {
        const char* label;
        std::string standIn;
        const char* where;  // "VLC\" below the program, "" beside it, null nowhere
        const char* result;
        const char* ready;
        const char* error;
    } cases[] = {
        {"complete below", Complete(), "VLC\\", "0", "1", ""},
        {"complete beside", Complete(), "", "0", "1", ""},
        {"without rootwrap", WithoutRootwrap(), "VLC\\", "-2", "0", kInvalid},
        {"none", "", nullptr, "-1", "0", kNotFound},
    };
    // A fresh probe folder per case, so a library placed for one case cannot be found in the next.
    for (const Case& c : cases) {
        ProbeFolder probe;
        // probe / "VLC\\" is the subfolder below the program; probe / "" is the program's folder
        // itself.
        if (c.where) PlaceStandIn(c.standIn, probe / c.where);
        auto answers = probe.Run({PlayStep("dshow://", "x"), "stop"});
        EXPECT_EQ(answers["result"], c.result) << c.label;
        EXPECT_EQ(answers["ready"], c.ready) << c.label;
        // "loaded" must agree with "ready" in every case, whether the engine loaded or not.
        EXPECT_EQ(answers["loaded"], c.ready) << c.label;
        EXPECT_EQ(answers["error"], c.error) << c.label;
        // The probe writes this line only after recorder.reset(), so its presence shows that
        // destruction finished.
        EXPECT_EQ(answers.count("instance-freed"), 1u) << c.label;
        // An engine that is not ready is never called.
        EXPECT_EQ(e2e::Exists(probe.LogPath()), std::string(c.ready) == "1") << c.label;
    }
}

TEST_F(EngineTest, EngineFolderBelowTheProgramWinsOverTheRegistry) {
    ProbeFolder probe;
    e2e::TempFolder elsewhere("engine-installed");
    PlaceStandIn(Complete(), probe / "VLC\\");
    // The path plus its terminating NUL, as REG_SZ expects. The elsewhere folder is empty, so
    // choosing it would have given -1 instead of 0.
    InstallDirValue value(elsewhere.Path() + std::string(1, '\0'));
    auto answers = probe.Run();
    EXPECT_EQ(answers["result"], "0");
    EXPECT_EQ(answers["dir"], probe / "VLC\\");
}

// When the library is found beside the program, "dir" stays empty. GetVLCDir then reports the
// registry folder with one backslash appended to a path that already ends in one, hence Path() +
// "\\".
TEST_F(EngineTest, LibraryFoundBesideTheProgramLeavesTheFolderToBeSearchedLater) {
    ProbeFolder probe;
    PlaceStandIn(Complete(), probe.Path());
    e2e::TempFolder elsewhere("engine-installed");
    InstallDirValue value(elsewhere.Path() + std::string(1, '\0'));
    auto answers = probe.Run({PlayStep("dshow://", "")});
    EXPECT_EQ(answers["result"], "0");
    EXPECT_EQ(answers["dir"], "");
    EXPECT_EQ(answers["getdir"], elsewhere.Path() + "\\");
}

// The engine records through its companion library: the file grows only when
// both were loaded from the engine's own folder.
TEST_F(EngineTest, TodaysEngineIsLoadedWithTheLibraryItImportsFromEveryPlace) {
    enum class Place { BelowTheProgram, BesideTheProgram, Registry };
    struct Case {
        const char* label;
        Place place;
        bool companion;
        const char* result;
        const char* error;
    } cases[] = {
        {"VLC below the program", Place::BelowTheProgram, true, "0", ""},
        {"beside the program", Place::BesideTheProgram, true, "0", ""},
        {"registry's install folder", Place::Registry, true, "0", ""},
        {"VLC below the program, no companion", Place::BelowTheProgram, false, "-1", kNotFound},
        {"registry's install folder, no companion", Place::Registry, false, "-1", kNotFound},
    };
    // The install folder's label contains a space, so the registry case also covers a path with a
    // space.
    for (const Case& c : cases) {
        ProbeFolder probe;
        e2e::TempFolder installed("Moteur VLC");
        // The optional writes the registry value only in the Registry case. Because it is declared
        // last, it is destroyed first at the end of each iteration.
        std::optional<InstallDirValue> value;
        switch (c.place) {
            case Place::BelowTheProgram: PlaceTodaysEngine(probe / "VLC\\", c.companion); break;
            case Place::BesideTheProgram: PlaceTodaysEngine(probe.Path(), c.companion); break;
            case Place::Registry:
                PlaceTodaysEngine(installed.Path(), c.companion);
                value.emplace(installed.Path() + std::string(1, '\0'));
                break;
        }
        const std::string output = probe / "enregistrement.ts";
        auto answers =
            probe.Run({PlayStep("udp://@239.1.1.1:1234", "sout=#std{access=file,mux=ts,dst=\"" + output + "\"}"), "stop"});
        EXPECT_EQ(answers["result"], c.result) << c.label;
        EXPECT_EQ(answers["error"], c.error) << c.label;
        // Without the companion, the load fails with -1, so nothing is recorded and the file stays
        // empty or missing.
        EXPECT_EQ(FileSize(output) > 0, c.companion) << c.label;
    }
}

TEST_F(EngineTest, TheRegistryIsReadInTheViewOfTheProgramsOwnKind) {
    // sizeof(void*) tells the driver's own kind; a 64-bit driver builds a 64-bit probe that sees
    // the 64-bit view.
    if (sizeof(void*) == 4) GTEST_SKIP() << "a 32-bit Windows has one registry view";
    e2e::TempFolder installed("engine-installed");
    PlaceTodaysEngine(installed.Path());
    // A 32-bit VLC registers itself in the 32-bit view; a 64-bit program cannot load it.
    struct Case {
        REGSAM view;
        const char* result;
        std::string dir;
    } cases[] = {
        {KEY_WOW64_64KEY, "0", installed.Path() + "\\"},
        {KEY_WOW64_32KEY, "-1", ""},
    };
    // Each case writes the same folder in one view only. The value's destructor clears both views
    // before the next case.
    for (const Case& c : cases) {
        ProbeFolder probe;
        InstallDirValue value(installed.Path() + std::string(1, '\0'), c.view);
        auto answers = probe.Run();
        EXPECT_EQ(answers["result"], c.result) << c.view;
        EXPECT_EQ(answers["getdir"], c.dir) << c.view;
    }
}

TEST_F(EngineTest, RegistryInstallFolderGetsOneBackslashAppended) {
    e2e::TempFolder installed("engine-installed");
    // Drops Path()'s trailing backslash. For example, "X\" becomes "X": stored "X" gives dir "X\",
    // and stored "X\" gives "X\\". Exactly one backslash is appended, whatever the stored value
    // ends with.
    const std::string withoutBackslash = installed.Path().substr(0, installed.Path().size() - 1);
    struct Case {
        std::string stored;
        std::string dir;
    } cases[] = {
        {withoutBackslash + std::string(1, '\0'), withoutBackslash + "\\"},
        {installed.Path() + std::string(1, '\0'), installed.Path() + "\\"},
    };
    PlaceStandIn(Complete(), installed.Path());
    for (const Case& c : cases) {
        ProbeFolder probe;
        InstallDirValue value(c.stored);
        auto answers = probe.Run({PlayStep("dshow://", "x")});
        EXPECT_EQ(answers["result"], "0") << c.stored;
        EXPECT_EQ(answers["dir"], c.dir) << c.stored;
        // The engine is told its folder as the one start-up argument.
        auto calls = probe.EngineCalls();
        // calls[0] is VLC_Create and calls[1] is VLC_Init, which must carry the folder exactly as
        // "dir" reports it.
        ASSERT_GE(calls.size(), 2u) << c.stored;
        EXPECT_EQ(calls[1], "VLC_Init instance=1 argc=1 argv[0]=\"" + Escaped(c.dir) + "\" argv[1]=null");
    }
}

TEST_F(EngineTest, EmptyInstallDirValueCountsAsNoFolder) {
    ProbeFolder probe;
    // Zero bytes, not even a NUL: an empty value must count as no folder at all.
    InstallDirValue value("");
    auto answers = probe.Run();
    EXPECT_EQ(answers["result"], "-1");
    EXPECT_EQ(answers["error"], kNotFound);
    EXPECT_EQ(answers["getdir"], "");
}

TEST_F(EngineTest, FirstAndSecondPlayThenStopAndDestruction) {
    ProbeFolder probe;
    PlaceStandIn(Complete(), probe / "VLC\\");
    // The non-ASCII bytes in the file and target names show conversion. The expected log has the
    // target as UTF-8 (\xC3\xAE) when options are given.
    const std::string output = probe / "enregistr\xE9.ts";
    const std::string sout = "sout=#duplicate{dst=std{access=file,mux=ts,dst=\"" + output + "\"}}";
    // Options are separated by '\r'; the four give count=4. conf:: options become VLC_VariableSet
    // calls before the add and still appear among the AddTarget options. conf::a=5 is logged as
    // int=5 high=0, conf::b=-123456 as text.
    const std::string options = "conf::a=5\r" + sout + "\rconf::b=-123456\rfile-caching=500";
    const std::string step = PlayStep("dshow://cha\xEEne", options);
    // The same play twice: the log shows no second VLC_Create or VLC_Init. A VLC_CleanUp ends the
    // first recording and the whole start sequence repeats on the same instance.
    auto answers = probe.Run({step, step, "stop"});
    ASSERT_EQ(answers["result"], "0");

    const std::string engineFolder = Escaped(probe / "VLC\\");
    const std::vector<std::string> start = {
        "VLC_VariableSet instance=1 name=\"conf::a\" int=5 high=0",
        "VLC_VariableSet instance=1 name=\"conf::b\" int=* high=* text=\"-123456\"",
        "VLC_PlaylistClear instance=1",
        "VLC_AddTarget instance=1 target=\"dshow://cha\\xC3\\xAEne\" option[0]=\"conf::a=5\" option[1]=\"" +
            Escaped(sout) + "\" option[2]=\"conf::b=-123456\" option[3]=\"file-caching=500\" count=4 mode=1 position=0",
        "VLC_Play instance=1",
        "VLC_Play output=\"" + Escaped(output) + "\"",
    };
    std::vector<std::string> expected = {"VLC_Create -> 1",
                                         "VLC_Init instance=1 argc=1 argv[0]=\"" + engineFolder + "\" argv[1]=null"};
    expected.insert(expected.end(), start.begin(), start.end());
    expected.push_back("VLC_CleanUp instance=1");
    expected.insert(expected.end(), start.begin(), start.end());
    // The "stop" step logs VLC_Stop; the recorder's destruction logs the final VLC_CleanUp.
    expected.push_back("VLC_Stop instance=1");
    expected.push_back("VLC_CleanUp instance=1");
    EXPECT_EQ(probe.EngineCalls(), expected);
    // The engine wrote where the options told it to.
    EXPECT_GT(e2e::ReadFileBytes(output).size(), 0u);
}

// With empty options the target's bytes reach the engine unconverted (\xEE). Unlike the previous
// test, options=null and no VLC_VariableSet is logged.
TEST_F(EngineTest, EmptyOptionTextHandsTheTargetOverUnconverted) {
    ProbeFolder probe;
    PlaceStandIn(Complete(), probe / "VLC\\");
    probe.Run({PlayStep("dshow://cha\xEEne", "")});
    auto calls = probe.EngineCalls();
    // Create, Init, PlaylistClear, AddTarget, Play, and the CleanUp from destruction, since no
    // "stop" step is given.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[2], "VLC_PlaylistClear instance=1");
    EXPECT_EQ(calls[3], "VLC_AddTarget instance=1 target=\"dshow://cha\\xEEne\" options=null count=0 mode=1 position=0");
    EXPECT_EQ(calls[4], "VLC_Play instance=1");
    EXPECT_EQ(calls[5], "VLC_CleanUp instance=1");
}

TEST_F(EngineTest, MultiLineAddressReachesTheEngineAsATemporaryPlaylist) {
    ProbeFolder probe;
    PlaceStandIn(Complete(), probe / "VLC\\");
    // The playlist is written in "Listes" below the working folder. Without this folder, the next
    // test shows the play failing.
    e2e::MakeFolder(probe / "Listes");
    auto answers = probe.Run({PlayStep("dshow://\r\n#EXTVLCOPT:dshow-vdev=Cam\xE9ra\r\n#EXTVLCOPT:no-video", "x")});
    // The temporary playlist is named from the probe's "handle=" line, the application window's
    // handle, plus ".m3u".
    const std::string playlist = probe / ("Listes\\" + answers["handle"] + ".m3u");

    auto calls = probe.EngineCalls();
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[3], "VLC_AddTarget instance=1 target=\"" + Escaped(playlist) +
                            "\" option[0]=\"x\" count=1 mode=1 position=0");
    EXPECT_EQ(calls[5], "VLC_Play playlist=\"" + Escaped("#EXTM3U\r\n#EXTVLCOPT:dshow-vdev=Cam\xE9ra\r\ndshow://\r\n") + "\"");
    // The playlist is temporary: it is gone once the probe has ended.
    EXPECT_FALSE(e2e::Exists(playlist));
}

TEST_F(EngineTest, MissingPlaylistFolderFailsThePlayAfterTheRecordingEnded) {
    ProbeFolder probe;
    PlaceStandIn(Complete(), probe / "VLC\\");
    // The second play has a multi-line address, but no "Listes" folder exists. RunStep catches the
    // error and writes it as "exception=EFCreateError: ...".
    auto answers = probe.Run({PlayStep("dshow://", "x"), PlayStep("dshow://\r#EXTVLCOPT:a", "conf::a=1\rx")});
    // rfind(prefix, 0) == 0 tests that the text starts with the prefix.
    EXPECT_EQ(answers["exception"].rfind("EFCreateError: ", 0), 0u) << answers["exception"];
    auto calls = probe.EngineCalls();
    ASSERT_GE(calls.size(), 4u);
    // The first recording is cleaned up and conf::a is set. No PlaylistClear or AddTarget follows,
    // and the last CleanUp comes from the probe freeing the recorder.
    EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
              (std::vector<std::string>{"VLC_CleanUp instance=1", "VLC_VariableSet instance=1 name=\"conf::a\" int=1 high=0",
                                        "VLC_CleanUp instance=1"}));
}

}  // namespace
