/*
 * Loads the engine into the shared binding once, then starts one recording per Play call on a
 * single engine instance. Settings from the option lines become engine variables, and the address,
 * or a temporary playlist, becomes the one playlist entry before playback starts. Play then blocks
 * for a second so the engine can read that playlist before it is deleted. The destructor and Stop
 * act only when the engine is ready and an instance exists.
 */
#include "recorder/engine/uVMOVLCRecorder.h"

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/CodePage.h"
#include "platform/Files.h"
#include "recorder/TextLines.h"
#include "recorder/engine/EngineSettings.h"
#include "recorder/engine/ModernVLCEngine.h"
#include "recorder/engine/RecorderPlaylist.h"

namespace {

const char kLibraryInvalid[] = "libvlc.dll invalide ?!";
const char kLibraryNotFound[] = "Impossible d'initialiser VLC (libvlc.dll introuvable)";
// Time the engine is given to read a playlist file before it is deleted.
const auto kEngineReadTime = std::chrono::milliseconds(1000);
const int kAddToPlaylist = 1;
const int kFirstPosition = 0;

// An integer, or a text's address, in the first bytes and zeros after.
vlc_value_t EngineValue(const EngineSetting& setting) {
    vlc_value_t value;
    std::memset(&value, 0, sizeof value);
    if (setting.Integer) {
        const int32_t number = *setting.Integer;
        std::memcpy(&value, &number, sizeof number);
    } else {
        const char* text = setting.Text.c_str();
        std::memcpy(&value, &text, sizeof text);
    }
    return value;
}

}  // namespace

std::string RecorderPlaylistName(const vcl::TApplication& application) {
    // A handle of 1234 gives "1234.m3u".
    return std::to_string(application.Handle()) + ".m3u";
}

TVMOVLCRecorder::TVMOVLCRecorder(vcl::TComponent* owner, VLCBinding& vlc, std::string playlistName)
    : TVMOMediaPlayer(owner, BareConstruction{}), vlc_(vlc), playlistName_(std::move(playlistName)) {
    vlcInstance_ = -1;
    // A binding already marked loaded counts as ready without loading again. Otherwise LoadEngine
    // decides and, on success, marks the binding for later recorders.
    vlcReady_ = vlc_.VLCLoaded ? true : LoadEngine();
}

TVMOVLCRecorder::~TVMOVLCRecorder() {
    if (!vlcReady_ || vlcInstance_ == -1) return;
    // Engine errors are shown in a message rather than let out of the destructor.
    try {
        vlc_.VLC_CleanUp(vlcInstance_);
    } catch (const std::exception& error) {
        vcl::ShowMessage(Name + "\r" + "VLC_CleanUp" + "\r" + error.what());
    }
}

bool TVMOVLCRecorder::LoadEngine() {
    // Today's libvlc no longer has the 0.8 names; its own interface then
    // stands behind the calls the recorder makes.
    const auto modernEngine = [this](platform::LibraryHandle library) {
        if (!modern_vlc::Bind(library)) return false;
        InstallRecorderCalls(vlc_, modern_vlc::Adapter());
        return true;
    };
    // The modern adapter is installed only when the 0.8 names are incomplete. Any result other
    // than loaded or incomplete is reported as not found.
    switch (LoadVLC(vlc_, modernEngine)) {
        case kVLCLoaded:
            vlc_.VLCLoaded = true;
            return true;
        case kVLCIncomplete:
            errorText_ = kLibraryInvalid;
            return false;
        default:
            errorText_ = kLibraryNotFound;
            return false;
    }
}

std::string TVMOVLCRecorder::PlaylistFolder() const {
    return platform::ProgramFolder() + "Listes" + platform::PathSeparator;
}

void TVMOVLCRecorder::Play(const std::string& mrl, const std::string& options, int32_t) {
    Play(mrl, SplitTextLines(options));
}

void TVMOVLCRecorder::Play(const std::string& mrl, const std::vector<std::string>& optionLines) {
    if (!vlcReady_) return;
    errorText_.clear();
    const std::vector<EngineSetting> settings = CollectEngineSettings(optionLines);

    // The same instance serves every recording; a running one is ended here.
    if (vlcInstance_ != -1) vlc_.VLC_CleanUp(vlcInstance_);
    // Only the first Play creates and initialises an instance; later calls keep using the number
    // of the cleaned-up one.
    if (vlcInstance_ == -1) {
        vlcInstance_ = vlc_.VLC_Create();
        std::string engineFolder = GetVLCDir(vlc_);
        // The engine receives its own folder as the single argument, and the null entry closes the
        // list.
        char* arguments[] = {engineFolder.data(), nullptr};
        vlc_.VLC_Init(vlcInstance_, 1, arguments);
    }
    for (const EngineSetting& setting : settings)
        vlc_.VLC_VariableSet(vlcInstance_, setting.Name.c_str(), EngineValue(setting));

    const std::string playlistPath = PlaylistFolder() + playlistName_;
    std::string target = mrl;
    // An address that holds a CR is a list of addresses: it is written to the playlist file, and
    // the engine receives that file's path instead.
    if (mrl.find('\r') != std::string::npos) {
        WriteRecorderPlaylist(playlistPath, mrl);
        target = playlistPath;
    }
    const std::vector<std::string> engineOptions = NonEmptyLines(optionLines);
    std::vector<const char*> optionArray;
    // These pointers refer into engineOptions, which lives until after VLC_AddTarget.
    for (const std::string& line : engineOptions) optionArray.push_back(line.c_str());

    vlc_.VLC_PlaylistClear(vlcInstance_);
    // An option text of its own, even of blank lines only, counts as options.
    const bool withOptions = !optionLines.empty();
    const std::string engineTarget = withOptions || vlc_.TextsInUtf8 ? platform::AnsiToUtf8(target) : target;
    if (withOptions) {
        // Option lines that are all blank leave the array empty, so null is passed with a count of
        // zero.
        vlc_.VLC_AddTarget(vlcInstance_, engineTarget.c_str(), optionArray.empty() ? nullptr : optionArray.data(),
                      static_cast<int>(optionArray.size()), kAddToPlaylist, kFirstPosition);
    } else {
        vlc_.VLC_AddTarget(vlcInstance_, engineTarget.c_str(), nullptr, 0, kAddToPlaylist, kFirstPosition);
    }
    vlc_.VLC_Play(vlcInstance_);
    std::this_thread::sleep_for(kEngineReadTime);
    // The playlist served only this start; a file that is not there needs no deleting.
    platform::DeleteFileAt(playlistPath);
}

void TVMOVLCRecorder::Stop() {
    if (vlcReady_ && vlcInstance_ != -1) vlc_.VLC_Stop(vlcInstance_);
}
