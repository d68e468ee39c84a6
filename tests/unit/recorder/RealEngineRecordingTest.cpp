// The recorder against the system's real libvlc: a sample broadcast served on
// loopback is recorded through every kind of encoding profile, and ffprobe
// checks what was written.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "RealEngineTools.h"
#include "FolderRecorder.h"
#include "recorder/OptionText.h"
#include "recorder/engine/ModernVLCEngine.h"
#include "recorder/engine/VLCLib.h"
#include "recorder/engine/uVMOVLCRecorder.h"
#include "recorder/uVelmoraProfils.h"
#include "recorder/uVelmoraUtils.h"
#include "vcl/Forms.h"

namespace {

namespace fs = std::filesystem;
using namespace real_engine;

// The length of the generated broadcast, given both to make-broadcast and to the server as
// --seconds.
const int kBroadcastSeconds = 6;
// Each Record plays for this long; the second-play test plays twice, which adds up to
// kBroadcastSeconds.
const auto kRecordingTime = std::chrono::seconds(3);

// One broadcast and one server per test program.
class RealEngineTest : public testing::Test {
protected:
    // Runs once for the suite. When a peer is missing, it returns with root_ and server_ left
    // null. When make-broadcast fails, only server_ stays null, and each SetUp then reports the
    // log.
    static void SetUpTestSuite() {
        missing_ = new std::string(MissingPeer());
        if (!missing_->empty()) return;
        // The process id in the folder name keeps test programs that run at the same time apart.
        root_ = new fs::path(fs::temp_directory_path() / ("velmora-real-engine-" + std::to_string(getpid())));
        // Listes must exist before any recorder is built, since FolderRecorder is given it and the
        // playlist test looks there.
        fs::create_directories(*root_ / "Listes");
        const fs::path broadcast = *root_ / "broadcast.ts";
        if (!RunLogged(Quoted(ToolPath("make-broadcast")) + " " + Quoted(broadcast.string()) + " " +
                     std::to_string(kBroadcastSeconds),
                 *root_ / "make-broadcast.log"))
            return;
        // The constructor waits up to ten seconds for the server to write its port into port.txt;
        // Port() stays 0 if it never does.
        server_ = new BroadcastServer(broadcast, kBroadcastSeconds, *root_ / "port.txt");
    }
    // The server is stopped first, so its child no longer holds the broadcast when the folder is
    // removed; root_ is null when a peer was missing.
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
        if (root_) fs::remove_all(*root_);
        delete root_;
        root_ = nullptr;
        delete missing_;
        missing_ = nullptr;
    }

    // missing_ must be tested before root_ or server_ are touched, because those stay null when a
    // peer is missing.
    void SetUp() override {
        // The test command installs the engine: there, a missing one is a fault, not a reason to skip.
        if (!missing_->empty() && EngineRequired()) FAIL() << *missing_ << " (VELMORA_REQUIRE_ENGINE is set)";
        if (!missing_->empty()) GTEST_SKIP() << *missing_;
        // A null server means make-broadcast did not exit with 0; its output is in the log beside
        // the broadcast.
        ASSERT_NE(server_, nullptr) << ReadText(*root_ / "make-broadcast.log");
        ASSERT_NE(server_->Port(), 0) << "the broadcast server did not start";
        // Every test gets a fresh recorder on the shared Listes folder.
        recorder_ = std::make_unique<FolderRecorder>(ListesFolder(), vlc_, app_);
        ASSERT_TRUE(recorder_->VLCReady()) << recorder_->ErrorText();
    }
    // Covers tests that end without Record, such as a failed assertion or the interface test.
    void TearDown() override { recorder_.reset(); }

    // The trailing slash lets a file name be appended directly.
    static std::string ListesFolder() { return (*root_ / "Listes").string() + "/"; }
    static fs::path Output(const std::string& name) { return *root_ / name; }

    // Records for a while, then ends as the recording window does.
    void Record(const std::string& mrl, const std::vector<std::string>& optionLines) {
        recorder_->Play(mrl, optionLines);
        std::this_thread::sleep_for(kRecordingTime);
        recorder_->Stop();
        // The recorder is destroyed here, before the test examines the file; TearDown then has
        // nothing left to reset.
        recorder_.reset();
    }

    // The ffprobe report is kept next to the file as ".probe". On failure, an empty Probe is
    // returned, so the later checks fail instead of dereferencing nothing.
    static Probe Probed(const fs::path& file) {
        std::optional<Probe> probe = ProbeFile(file, file.string() + ".probe");
        EXPECT_TRUE(probe) << ReadText(file.string() + ".probe");
        return probe.value_or(Probe{});
    }

    // These are shared by every test in the program, created in SetUpTestSuite and freed in
    // TearDownTestSuite.
    static std::string* missing_;
    static fs::path* root_;
    static BroadcastServer* server_;
    vcl::TApplication app_;
    VLCBinding vlc_;
    std::unique_ptr<FolderRecorder> recorder_;
};

std::string* RealEngineTest::missing_ = nullptr;
fs::path* RealEngineTest::root_ = nullptr;
BroadcastServer* RealEngineTest::server_ = nullptr;

bool Has(const std::vector<std::string>& codecs, const std::string& codec) {
    return std::find(codecs.begin(), codecs.end(), codec) != codecs.end();
}

struct ProfileCase {
    const char* profile;  // a name of the sample profils.xml; "" for the default chain
    const char* file;
    const char* format;  // as ffprobe names the container
    const char* video;
    const char* audio;
    // Probe keeps only the first width ffprobe reports, so this is the first stream's width.
    int width;  // of the picture; the broadcast's is 352
};

void PrintTo(const ProfileCase& c, std::ostream* out) { *out << '"' << c.profile << "\" into " << c.file; }

std::string CaseName(const testing::TestParamInfo<ProfileCase>& info) {
    // There is one name per case, in the order of the Values list; a new case needs its name here
    // at the same index.
    const char* const names[] = {"CopyIntoTs", "Mpeg2InPs", "Mpeg4ScaledInTs", "Mp3InAvi", "DefaultChain"};
    return names[info.index];
}

class RealEngineProfileTest : public RealEngineTest, public testing::WithParamInterface<ProfileCase> {};

TEST_P(RealEngineProfileTest, RecordsWhatTheProfileAsksFor) {
    const ProfileCase& c = GetParam();
    TVMOListeProfils profiles;
    profiles.LoadFromFile(std::string(VELMORA_SOURCE_DIR) + "/samples/Programmations/profils.xml");
    // An empty name stands for the default chain and is not looked up.
    ASSERT_TRUE(*c.profile == '\0' || profiles.FindProfil(c.profile)) << c.profile;
    const fs::path output = Output(c.file);

    Record(server_->Address(), ComposeOptionText(profiles.GetSoutChain(c.profile), output.string(), 0));

    ASSERT_TRUE(fs::exists(output));
    // This lower bound makes an empty or barely started file fail.
    EXPECT_GT(fs::file_size(output), 10000u);
    Probe probe = Probed(output);
    EXPECT_EQ(probe.format, c.format);
    EXPECT_TRUE(Has(probe.codecs, c.video)) << testing::PrintToString(probe.codecs);
    EXPECT_TRUE(Has(probe.codecs, c.audio)) << testing::PrintToString(probe.codecs);
    // The MPEG-4 profile halves 352 to 176; the others keep the broadcast's width.
    EXPECT_EQ(probe.width, c.width);
}

INSTANTIATE_TEST_SUITE_P(
    RealEngine, RealEngineProfileTest,
    testing::Values(ProfileCase{"Copie TS", "copie.ts", "mpegts", "mpeg2video", "mp2", 352},
                    ProfileCase{"DVD MPEG-2", "dvd.mpg", "mpeg", "mpeg2video", "mp2", 352},
                    ProfileCase{"MPEG-4 demi-taille", "mpeg4.ts", "mpegts", "mpeg4", "mp2", 176},
                    ProfileCase{"Audio MP3", "audio.avi", "avi", "mpeg2video", "mp3", 352},
                    ProfileCase{"", "defaut.mpg", "mpeg", "mpeg2video", "mp2", 352}),
    CaseName);

struct FileNameCase {
    const char* ordered;  // Windows-1252, as the order gives it
    const char* onDisk;   // UTF-8
};

void PrintTo(const FileNameCase& c, std::ostream* out) { *out << c.onDisk; }

// As with CaseName, the names follow the order of the Values list.
std::string FileNameCaseName(const testing::TestParamInfo<FileNameCase>& info) {
    const char* const names[] = {"Accents", "EuroSign", "ApostropheBraceAndBackslashes"};
    return names[info.index];
}

class RealEngineFileNameTest : public RealEngineTest, public testing::WithParamInterface<FileNameCase> {};

// The engine writes the file under the name that was ordered, and the monitor
// measures that very file.
TEST_P(RealEngineFileNameTest, TheFileBearsTheOrderedNameAndIsMeasured) {
    const FileNameCase& c = GetParam();
    // The ordered name is built from raw bytes, root plus the Windows-1252 name, not through
    // fs::path.
    const std::string ordered = (*root_ / "").string() + c.ordered;
    const fs::path onDisk = Output(c.onDisk);

    // The chain names the file only through %FICHIER%, which is filled with the ordered name.
    Record(server_->Address(),
           ComposeOptionText("sout=#duplicate{dst=std{access=file,mux=ts,dst=\"%FICHIER%\"}}", ordered, 0));

    ASSERT_TRUE(fs::exists(onDisk));
    EXPECT_GT(fs::file_size(onDisk), 10000u);
    // The monitor, given the Windows-1252 name, must find the UTF-8 file on disk.
    EXPECT_EQ(SizeOfFile(ordered), fs::file_size(onDisk));
    // No file may exist under the raw Windows-1252 bytes.
    EXPECT_FALSE(fs::exists(fs::path(ordered)));
    EXPECT_EQ(Probed(onDisk).format, "mpegts");
}

INSTANTIATE_TEST_SUITE_P(
    RealEngine, RealEngineFileNameTest,
    testing::Values(FileNameCase{"\xE9mission sp\xE9" "ciale.ts", "\xC3\xA9mission sp\xC3\xA9" "ciale.ts"},
                    FileNameCase{"prix 5 \x80.ts", "prix 5 \xE2\x82\xAC.ts"},
                    FileNameCase{"l'\xE9t\xE9, {1 \\\\ \\'2\\.ts", "l'\xC3\xA9t\xC3\xA9, {1 \\\\ \\'2\\.ts"}),
    FileNameCaseName);

TEST_F(RealEngineTest, TheCurrentInterfaceStandsBehindTheRecordersCalls) {
    // The binding has loaded and points its create and clean-up calls at the modern engine's
    // functions.
    EXPECT_EQ(vlc_.VLCResult, kVLCLoaded);
    EXPECT_EQ(vlc_.VLC_Create, &modern_vlc::Create);
    EXPECT_EQ(vlc_.VLC_CleanUp, &modern_vlc::CleanUp);
    EXPECT_EQ(recorder_->ErrorText(), "");
}

// "#EXTVLCOPT:no-video" is cut out of the playlist, so the picture is recorded.
TEST_F(RealEngineTest, AMultiLineAddressRecordsThroughTheTemporaryPlaylist) {
    const fs::path output = Output("liste.ts");
    // The temporary playlist is named after the application handle, inside the Listes folder.
    const std::string playlist = ListesFolder() + std::to_string(app_.Handle()) + ".m3u";
    Record(server_->Address() + "\r\n#EXTVLCOPT:network-caching=300\r\n#EXTVLCOPT:no-video",
           ComposeOptionText("sout=#duplicate{dst=std{access=file,mux=ts,dst=\"%FICHIER%\"}}", output.string(), 0));

    // The temporary playlist has been removed by the time the recording ends.
    EXPECT_FALSE(fs::exists(playlist));
    ASSERT_TRUE(fs::exists(output));
    Probe probe = Probed(output);
    EXPECT_EQ(probe.format, "mpegts");
    EXPECT_TRUE(Has(probe.codecs, "mpeg2video")) << testing::PrintToString(probe.codecs);
    EXPECT_TRUE(Has(probe.codecs, "mp2")) << testing::PrintToString(probe.codecs);
}

TEST_F(RealEngineTest, ASecondPlayGoesOnAppendingToTheSameFile) {
    const fs::path output = Output("reprise.ts");
    const std::vector<std::string> options =
        ComposeOptionText("sout=#duplicate{dst=std{access=file,mux=ts,dst=\"%FICHIER%\"}}", output.string(), 0);
    // The first Play is left running without Stop; Record then plays again on the same recorder.
    recorder_->Play(server_->Address(), options);
    std::this_thread::sleep_for(kRecordingTime);
    ASSERT_TRUE(fs::exists(output));
    const uintmax_t firstPart = fs::file_size(output);
    ASSERT_GT(firstPart, 10000u);

    Record(server_->Address(), options);

    // Both parts are of about the same length; a file started anew would not have grown.
    EXPECT_GT(fs::file_size(output), firstPart + firstPart / 2);
    Probe probe = Probed(output);
    EXPECT_EQ(probe.format, "mpegts");
    EXPECT_TRUE(Has(probe.codecs, "mpeg2video")) << testing::PrintToString(probe.codecs);
}

}  // namespace
