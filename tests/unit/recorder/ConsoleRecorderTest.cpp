// Where the console's recorder puts its temporary playlists.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "VLCRecordingEngine.h"
#include "recorder/console/ConsoleRecorder.h"
#include "vcl/Forms.h"

namespace {

namespace fs = std::filesystem;
using vlc_test::Calls;

// The address carries a line break and an option line, and the playlist is expected to put that
// option before the address.
const char kAddress[] = "http://127.0.0.1:8000/\r\n#EXTVLCOPT:network-caching=300";

class ConsoleRecorderTest : public testing::Test {
protected:
    ConsoleRecorderTest() {
        // mkdtemp rewrites the XXXXXX in place, which is why pattern must be a writable buffer and
        // root_ is taken from its return value.
        std::string pattern = (fs::temp_directory_path() / "velmora-console-recorder-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        fs::create_directories(root_ / "program");
        fs::create_directories(root_ / "tmp");
        oldTemporary_ = getenv("TMPDIR") ? getenv("TMPDIR") : "";
        oldRuntime_ = getenv("XDG_RUNTIME_DIR") ? getenv("XDG_RUNTIME_DIR") : "";
        // TMPDIR points into root_ and XDG_RUNTIME_DIR is unset, so a playlist made in a temporary
        // folder lands under root_/tmp, where the tests can see it.
        setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
        unsetenv("XDG_RUNTIME_DIR");
        // The playlist is read while the engine starts.
        vlc_test::OnPlay() = [this] { playlistAtPlay_ = vlc_test::ReadWholeFile(Target()); };
    }
    ~ConsoleRecorderTest() override {
        // The old values are put back so that later tests see their own environment; an unset
        // TMPDIR was recorded as empty and is unset again.
        if (oldTemporary_.empty()) unsetenv("TMPDIR");
        else setenv("TMPDIR", oldTemporary_.c_str(), 1);
        if (!oldRuntime_.empty()) setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
        fs::remove_all(root_);
    }

    // The target handed to the engine.
    static std::string Target() {
        for (const std::string& call : Calls())
            if (call.starts_with("AddTarget 7 \"")) return call.substr(13, call.find('"', 13) - 13);
        return "";
    }

    vcl::TApplication app_;
    vlc_test::RecordingEngine engine_;
    fs::path root_;
    std::string oldTemporary_;
    std::string oldRuntime_;
    std::string playlistAtPlay_;
};

TEST_F(ConsoleRecorderTest, WithoutListesBesideTheProgramThePlaylistGoesToAFolderOfItsOwn) {
    auto recorder = std::make_unique<ConsoleRecorder>(engine_.Binding(), (root_ / "program").string() + "/",
                                                      RecorderPlaylistName(app_));
    recorder->Play(kAddress, "file-caching=500", 0);

    const fs::path playlist = Target();
    // Its grandparent is root_/tmp, so the playlist sits in a folder of its own inside TMPDIR and
    // is named after the application's handle.
    EXPECT_EQ(playlist.parent_path().parent_path(), root_ / "tmp");
    EXPECT_EQ(playlist.filename(), std::to_string(app_.Handle()) + ".m3u");
    EXPECT_EQ(playlistAtPlay_, "#EXTM3U\r\n#EXTVLCOPT:network-caching=300\r\nhttp://127.0.0.1:8000/\r\n");
    struct stat folder;
    ASSERT_EQ(stat(playlist.parent_path().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u) << "no other user may put a link there";

    // Destroying the recorder must remove the playlist's folder with it and leave TMPDIR empty.
    recorder.reset();
    EXPECT_FALSE(fs::exists(playlist.parent_path()));
    EXPECT_TRUE(fs::is_empty(root_ / "tmp"));
}

TEST_F(ConsoleRecorderTest, WithListesBesideTheProgramThePlaylistGoesThere) {
    fs::create_directories(root_ / "program" / "Listes");
    ConsoleRecorder recorder(engine_.Binding(), (root_ / "program").string() + "/", RecorderPlaylistName(app_));
    recorder.Play(kAddress, "file-caching=500", 0);

    EXPECT_EQ(Target(), (root_ / "program" / "Listes" / (std::to_string(app_.Handle()) + ".m3u")).string());
    EXPECT_FALSE(playlistAtPlay_.empty());
    // With Listes beside the program, nothing is made in TMPDIR.
    EXPECT_TRUE(fs::is_empty(root_ / "tmp"));
}

}  // namespace
