// The adapter that drives today's libvlc behind the recorder's calls, against
// engine entry points that write each call down.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FolderRecorder.h"
#include "recorder/engine/ModernVLCEngine.h"
#include "recorder/engine/VLCLib.h"
#include "recorder/engine/uVMOVLCRecorder.h"
#include "vcl/Forms.h"

namespace fs = std::filesystem;
using namespace modern_vlc;

namespace {

// The fake engine: objects are numbered addresses, named I1, M1, P1, L1 in the calls.
struct FakeWorld {
    // Every engine call in order, as text; the tests compare the whole list.
    std::vector<std::string> calls;
    // Display name of each address handed out, so calls read I1, M2 and so on.
    std::map<uintptr_t, std::string> names;
    // One counter per object kind, 0 instances, 1 media, 2 players and 3 lists, so numbering
    // restarts at 1 for each kind.
    int counters[4] = {};
    // Entries of the playlist files the engine parses, by path.
    std::map<std::string, int> entries;
    // How many parsed_status polls still answer pending before one answers done.
    int pendingPolls = 0;
    // Runs during parse with the media's path, so a test can read the playlist while it still
    // exists.
    std::function<void(const std::string& path)> onParse;
    // Path each media was made from, used to find its entry count at subitems and to pass to
    // onParse.
    std::map<uintptr_t, std::string> paths;
};
// The entry points have fixed signatures, so they reach the fixture's state through this pointer,
// which the fixture sets on construction and clears on destruction.
FakeWorld* world = nullptr;

template <typename Object>
Object* Make(int kind, const char* prefix) {
    // The address is 0x1000 times (kind + 1) plus the count for that kind, e.g. the second media
    // is 0x2002, which keeps kinds apart and is never zero.
    uintptr_t address = 0x1000u * static_cast<uintptr_t>(kind + 1) + static_cast<uintptr_t>(++world->counters[kind]);
    world->names[address] = prefix + std::to_string(world->counters[kind]);
    return reinterpret_cast<Object*>(address);
}
// Any unknown address, nullptr included, prints as null.
std::string Name(const void* object) {
    auto found = world->names.find(reinterpret_cast<uintptr_t>(object));
    return found == world->names.end() ? "null" : found->second;
}
void Call(const std::string& line) { world->calls.push_back(line); }

Instance* VLC_CDECL FakeNew(int argc, const char* const* argv) {
    Instance* instance = Make<Instance>(0, "I");
    // Logs the arguments in brackets, or null when argv is null, as in "new argc=0 null".
    std::string shown = argv ? " [" : " null";
    for (int i = 0; argv && i < argc; ++i) shown += std::string(i ? "," : "") + argv[i];
    Call("new argc=" + std::to_string(argc) + shown + (argv ? "]" : "") + " -> " + Name(instance));
    return instance;
}
void VLC_CDECL FakeRelease(Instance* instance) { Call("release " + Name(instance)); }
Media* VLC_CDECL FakeNewLocation(Instance* instance, const char* mrl) {
    Media* media = Make<Media>(1, "M");
    Call("media_new_location " + Name(instance) + " \"" + mrl + "\" -> " + Name(media));
    return media;
}
Media* VLC_CDECL FakeNewPath(Instance* instance, const char* path) {
    Media* media = Make<Media>(1, "M");
    world->paths[reinterpret_cast<uintptr_t>(media)] = path;
    Call("media_new_path " + Name(instance) + " \"" + path + "\" -> " + Name(media));
    return media;
}
void VLC_CDECL FakeAddOption(Media* media, const char* option) {
    Call("add_option " + Name(media) + " \"" + option + "\"");
}
void VLC_CDECL FakeMediaRelease(Media* media) { Call("media_release " + Name(media)); }
// Always reports success, letting onParse see the file behind the media before the call returns.
int VLC_CDECL FakeParse(Media* media, int flags, int timeout) {
    Call("parse " + Name(media) + " flags=" + std::to_string(flags) + " timeout=" + std::to_string(timeout));
    if (world->onParse) world->onParse(world->paths[reinterpret_cast<uintptr_t>(media)]);
    return 0;
}
int VLC_CDECL FakeParsedStatus(Media* media) {
    // With pendingPolls at 2, the polls answer pending, pending, then done.
    int status = world->pendingPolls > 0 ? (--world->pendingPolls, kParsePending) : kParseDone;
    Call("parsed_status " + Name(media) + " -> " + std::to_string(status));
    return status;
}
MediaList* VLC_CDECL FakeSubItems(Media* media) {
    MediaList* list = Make<MediaList>(3, "L");
    // The new list takes the entry count stored under the media's path, keyed by its own name. A
    // media made from a location has no path, so it looks up the empty path, which holds 0 unless
    // a test sets it.
    world->entries[Name(list)] = world->entries[world->paths[reinterpret_cast<uintptr_t>(media)]];
    Call("subitems " + Name(media) + " -> " + Name(list));
    return list;
}
void VLC_CDECL FakeListLock(MediaList* list) { Call("list_lock " + Name(list)); }
void VLC_CDECL FakeListUnlock(MediaList* list) { Call("list_unlock " + Name(list)); }
int VLC_CDECL FakeListCount(MediaList* list) {
    int count = world->entries[Name(list)];
    Call("list_count " + Name(list) + " -> " + std::to_string(count));
    return count;
}
// Each call makes a new media, so the first entry of L1 shows up as the next M number.
Media* VLC_CDECL FakeListItem(MediaList* list, int index) {
    Media* media = Make<Media>(1, "M");
    Call("list_item_at_index " + Name(list) + " " + std::to_string(index) + " -> " + Name(media));
    return media;
}
void VLC_CDECL FakeListRelease(MediaList* list) { Call("list_release " + Name(list)); }
Player* VLC_CDECL FakePlayerNew(Media* media) {
    Player* player = Make<Player>(2, "P");
    Call("player_new_from_media " + Name(media) + " -> " + Name(player));
    return player;
}
int VLC_CDECL FakePlay(Player* player) {
    Call("player_play " + Name(player));
    return 0;
}
void VLC_CDECL FakeStop(Player* player) { Call("player_stop " + Name(player)); }
void VLC_CDECL FakePlayerRelease(Player* player) { Call("player_release " + Name(player)); }
// The callback the adapter registered at log_set, kept so Log can feed engine messages to it.
LogCallback loggedTo = nullptr;
void VLC_CDECL FakeLogSet(Instance* instance, LogCallback callback, void*) {
    loggedTo = callback;
    Call("log_set " + Name(instance));
}

// A message as the engine logs it, with its arguments still to be put in.
void Log(int level, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // The callback gets the format and the unexpanded arguments, so it is the adapter that must
    // format them.
    loggedTo(nullptr, level, nullptr, format, arguments);
    va_end(arguments);
}

// One option line: a single file output with no append flag.
const char kChain[] = "sout=#duplicate{dst=std{access=file,mux=ts,dst=\"f.ts\"}}";
// Lines separated by lone CRs: a chain, the append flag and a conf:: setting.
const char kOptions[] = "sout=#duplicate{dst=std{access=file,mux=ts,dst=\"f.ts\"}}\rsout-file-append\rconf::a=5";

// What kOptions becomes on a media: append written into the file access, the flag line kept,
// conf:: stripped.
std::vector<std::string> OptionCalls(const std::string& media) {
    return {"add_option " + media + " \":sout=#duplicate{dst=std{access=file{append},mux=ts,dst=\"f.ts\"}}\"",
            "add_option " + media + " \":sout-file-append\"", "add_option " + media + " \":a=5\""};
}

class ModernVLCEngineTest : public testing::Test {
protected:
    // Points the shared world at this fixture, installs the adapter as vlc_'s recorder calls over
    // the fake entry points, marks the binding loaded and makes a temporary folder named after the
    // application handle.
    ModernVLCEngineTest() {
        world = &world_;
        // The initialiser is positional, so the order must follow the fields of the Engine table.
        Engine = {FakeNew,          FakeRelease,       FakeNewLocation, FakeNewPath,   FakeAddOption,
                  FakeMediaRelease, FakeParse,         FakeParsedStatus, FakeSubItems, FakeListLock,
                  FakeListUnlock,   FakeListCount,     FakeListItem,    FakeListRelease, FakePlayerNew,
                  FakePlay,         FakeStop,          FakePlayerRelease, FakeLogSet};
        InstallRecorderCalls(vlc_, Adapter());
        vlc_.VLCLoaded = true;
        root_ = fs::temp_directory_path() / ("velmora-modern-" + std::to_string(app_.Handle()));
        fs::create_directories(root_);
    }
    // Clears the engine arguments, listener and engine table so no setting carries into the next
    // test, then removes the folder.
    ~ModernVLCEngineTest() override {
        SetEngineArguments({});
        SetErrorListener(nullptr);
        fs::remove_all(root_);
        Engine = {};
        world = nullptr;
    }

    std::string Folder() const { return root_.string() + "/"; }
    // The recorder's temporary playlist is named after the application handle, inside this test's
    // folder.
    std::string PlaylistPath() const { return Folder() + std::to_string(app_.Handle()) + ".m3u"; }
    // Calls made since an earlier count, so one step can be checked on its own.
    std::vector<std::string> CallsFrom(size_t first) const {
        return {world_.calls.begin() + static_cast<std::ptrdiff_t>(first), world_.calls.end()};
    }

    vcl::TApplication app_;
    VLCBinding vlc_;
    FakeWorld world_;
    fs::path root_;
};

TEST_F(ModernVLCEngineTest, RecordingsOfOneRecorderShareTheEngineAndEachEndsItsPlayer) {
    auto recorder = std::make_unique<FolderRecorder>(Folder(), vlc_, app_);
    recorder->Play("http://127.0.0.1:8000/", kOptions, 0);
    // The first Play creates the instance with no arguments, and the media is released as soon as
    // the player holds it.
    std::vector<std::string> expected = {"new argc=0 null -> I1",
                                         "media_new_location I1 \"http://127.0.0.1:8000/\" -> M1"};
    for (const std::string& call : OptionCalls("M1")) expected.push_back(call);
    expected.insert(expected.end(), {"player_new_from_media M1 -> P1", "media_release M1", "player_play P1"});
    EXPECT_EQ(world_.calls, expected);

    size_t restart = world_.calls.size();
    // A second Play reuses I1: the old player is stopped and released before the new media is
    // made.
    recorder->Play("udp://@239.0.0.1:1234", kChain, 0);
    EXPECT_EQ(CallsFrom(restart), (std::vector<std::string>{
                                      "player_stop P1",
                                      "player_release P1",
                                      "media_new_location I1 \"udp://@239.0.0.1:1234\" -> M2",
                                      std::string("add_option M2 \":") + kChain + "\"",
                                      "player_new_from_media M2 -> P2",
                                      "media_release M2",
                                      "player_play P2",
                                  }));

    size_t end = world_.calls.size();
    recorder->Stop();
    recorder.reset();
    // Stop ends the player, destroying the recorder stops it again and releases it, and the
    // instance is not released by either.
    EXPECT_EQ(CallsFrom(end), (std::vector<std::string>{"player_stop P2", "player_stop P2", "player_release P2"}));
}

TEST_F(ModernVLCEngineTest, APlaylistIsReadBeforePlayAndItsFirstEntryRecordsWithTheOptions) {
    // The parsed playlist reports two entries and answers pending twice before done.
    world_.entries[PlaylistPath()] = 2;
    world_.pendingPolls = 2;
    std::string readAtParse;
    // Keeps the playlist's bytes as they are at parse time, since the file is gone afterwards.
    world_.onParse = [&](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        readAtParse.assign(std::istreambuf_iterator<char>(in), {});
    };
    auto recorder = std::make_unique<FolderRecorder>(Folder(), vlc_, app_);
    // A target with extra lines is written as an M3U playlist: the header, then the option lines,
    // then the address.
    recorder->Play("http://127.0.0.1:8000/\r\n#EXTVLCOPT:network-caching=300", kOptions, 0);

    EXPECT_EQ(readAtParse, "#EXTM3U\r\n#EXTVLCOPT:network-caching=300\r\nhttp://127.0.0.1:8000/\r\n");
    std::vector<std::string> expected = {
        "new argc=0 null -> I1",
        "media_new_path I1 \"" + PlaylistPath() + "\" -> M1",
        "parse M1 flags=0 timeout=5000",
        "parsed_status M1 -> 0",
        "parsed_status M1 -> 0",
        "parsed_status M1 -> 4",
        "subitems M1 -> L1",
        "list_lock L1",
        "list_count L1 -> 2",
        "list_item_at_index L1 0 -> M2",
        "list_unlock L1",
        "list_release L1",
        "media_release M1",
    };
    for (const std::string& call : OptionCalls("M2")) expected.push_back(call);
    // Only the first entry is played, and the options go onto that entry rather than onto the
    // playlist media.
    expected.insert(expected.end(), {"player_new_from_media M2 -> P1", "media_release M2", "player_play P1"});
    EXPECT_EQ(world_.calls, expected);
    // The temporary playlist is deleted once Play returns.
    EXPECT_FALSE(fs::exists(PlaylistPath()));
}

TEST_F(ModernVLCEngineTest, ALocalFileWithoutEntriesIsRecordedItself) {
    auto recorder = std::make_unique<FolderRecorder>(Folder(), vlc_, app_);
    // A local path is parsed too; with no entries, the media itself takes the options and plays.
    recorder->Play("/enregistrements/source.ts", kChain, 0);
    EXPECT_EQ(world_.calls, (std::vector<std::string>{
                                "new argc=0 null -> I1",
                                "media_new_path I1 \"/enregistrements/source.ts\" -> M1",
                                "parse M1 flags=0 timeout=5000",
                                "parsed_status M1 -> 4",
                                "subitems M1 -> L1",
                                "list_lock L1",
                                "list_count L1 -> 0",
                                "list_unlock L1",
                                "list_release L1",
                                std::string("add_option M1 \":") + kChain + "\"",
                                "player_new_from_media M1 -> P1",
                                "media_release M1",
                                "player_play P1",
                            }));
}

// The recorder's texts are Windows-1252; today's engine reads every text as UTF-8.
TEST_F(ModernVLCEngineTest, TheTargetAndEveryOptionReachTheEngineInUtf8) {
    struct Case {
        const char* options;
        std::vector<std::string> calls;
    } cases[] = {
        {"sout=#std{access=file,mux=ts,dst=\"\xE9mission \x80.ts\"}\rmeta-title=\xE9t\xE9",
         {"media_new_path I1 \"/vid\xC3\xA9os/\xC3\xA9t\xC3\xA9.ts\" -> M1",
          "add_option M1 \":sout=#std{access=file,mux=ts,dst=\"\xC3\xA9mission \xE2\x82\xAC.ts\"}\"",
          "add_option M1 \":meta-title=\xC3\xA9t\xC3\xA9\""}},
        {"", {"media_new_path I1 \"/vid\xC3\xA9os/\xC3\xA9t\xC3\xA9.ts\" -> M1"}},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh call log and numbering, so I1 and M1 repeat; the world
        // pointer stays valid because the object itself is reused.
        world_ = FakeWorld{};
        FolderRecorder recorder(Folder(), vlc_, app_);
        recorder.Play("/vid\xE9os/\xE9t\xE9.ts", c.options, 0);
        std::vector<std::string> engineTexts;
        // Only calls that carry recorder text are compared, and an empty option text adds no
        // option at all.
        for (const std::string& call : world_.calls)
            if (call.starts_with("media_new") || call.starts_with("add_option")) engineTexts.push_back(call);
        EXPECT_EQ(engineTexts, c.calls) << c.options;
    }
}

// Driving the adapter's entry points directly: the second AddTarget releases the first media,
// PlaylistClear releases the second, and Play with nothing queued fails with -1 without making a
// player.
TEST_F(ModernVLCEngineTest, ATargetReplacedOrClearedBeforePlayIsReleased) {
    int instance = Create();
    Init(instance, 0, nullptr);
    const char* option = "x";
    AddTarget(instance, "http://a/", &option, 1, 1, 0);
    AddTarget(instance, "http://b/", nullptr, 0, 1, 0);
    PlaylistClear(instance);
    EXPECT_EQ(Play(instance), -1);
    EXPECT_EQ(world_.calls, (std::vector<std::string>{
                                "new argc=0 null -> I1",
                                "media_new_location I1 \"http://a/\" -> M1",
                                "add_option M1 \":x\"",
                                "media_release M1",
                                "media_new_location I1 \"http://b/\" -> M2",
                                "media_release M2",
                            }));
}

// Create hands out consecutive numbers without calling the engine, and only Init makes one.
// VariableSet accepts only conf:: names, and calls on unknown, zero, negative or uninitialised
// numbers fail with -1 and reach nothing.
TEST_F(ModernVLCEngineTest, InstancesAreNumberedAndUnknownOnesReachNoEngine) {
    int first = Create();
    int second = Create();
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(Init(second, 0, nullptr), 0);
    EXPECT_EQ(VariableSet(second, "conf::a", vlc_value_t{}), 0);
    EXPECT_EQ(VariableSet(second, "a", vlc_value_t{}), -1);
    const int unknown = second + 1;
    EXPECT_EQ(Init(unknown, 0, nullptr), -1);
    EXPECT_EQ(AddTarget(unknown, "http://a/", nullptr, 0, 1, 0), -1);
    EXPECT_EQ(AddTarget(first, "http://a/", nullptr, 0, 1, 0), -1);  // not initialised
    EXPECT_EQ(Play(unknown), -1);
    EXPECT_EQ(CleanUp(0), -1);
    EXPECT_EQ(Stop(-1), -1);
    EXPECT_EQ(world_.calls, (std::vector<std::string>{"new argc=0 null -> I1"}));
}

TEST_F(ModernVLCEngineTest, EnginesStartWithTheArgumentsSetAndReportErrorsToTheListener) {
    std::vector<std::string> heard;
    // Arguments set before Init are passed to the new engine, and a listener also makes Init
    // register the log callback.
    SetEngineArguments({"--aout=dummy", "--vout=dummy"});
    SetErrorListener([&heard](const std::string& message) { heard.push_back(message); });
    const int instance = Create();
    EXPECT_EQ(Init(instance, 0, nullptr), 0);
    EXPECT_EQ(world_.calls, (std::vector<std::string>{"new argc=2 [--aout=dummy,--vout=dummy] -> I1", "log_set I1"}));

    // The adapter must have installed its own forwarder.
    ASSERT_EQ(loggedTo, &ForwardEngineLog);
    Log(kLogError, "cannot create %s: %s", "/lecture-seule/a.ts", "Permission denied");
    // Messages below error level are dropped, and %% formats to a single percent sign.
    Log(kLogError - 1, "no more input streams for this mux");
    Log(kLogError, "%d%%", 100);
    SetErrorListener(nullptr);
    // Once the listener is cleared, messages reach no one.
    Log(kLogError, "after the end");
    EXPECT_EQ(heard, (std::vector<std::string>{"cannot create /lecture-seule/a.ts: Permission denied", "100%"}));
}

// Without a listener no log_set call is made.
TEST_F(ModernVLCEngineTest, WithoutAListenerTheEngineKeepsItsOwnLog) {
    Init(Create(), 0, nullptr);
    EXPECT_EQ(world_.calls, (std::vector<std::string>{"new argc=0 null -> I1"}));
}

TEST_F(ModernVLCEngineTest, InitialisingAgainEndsThePlayerAndReplacesTheEngine) {
    int instance = Create();
    Init(instance, 0, nullptr);
    AddTarget(instance, "http://a/", nullptr, 0, 1, 0);
    Play(instance);
    size_t first = world_.calls.size();
    // Initialising a live instance stops and releases its player and the old engine before making
    // a new one, so the same number goes on working with I2.
    Init(instance, 0, nullptr);
    EXPECT_EQ(CallsFrom(first), (std::vector<std::string>{"player_stop P1", "player_release P1", "release I1",
                                                          "new argc=0 null -> I2"}));
}

}  // namespace
