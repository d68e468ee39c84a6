// The recorder: drives one VLC engine instance to record a media address into
// the file that the option text's stream-output chain names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "recorder/engine/VLCLib.h"
#include "recorder/engine/uVMOMediaPlayer.h"
#include "vcl/Forms.h"

// The name of the temporary playlists of the program `application` runs.
std::string RecorderPlaylistName(const vcl::TApplication& application);

class TVMOVLCRecorder : public TVMOMediaPlayer {
public:
    // Loads the engine into `vlc` unless it is loaded already; the owner is
    // ignored. `vlc` outlives the recorder. `playlistName` names the
    // temporary playlists of this process.
    TVMOVLCRecorder(vcl::TComponent* owner, VLCBinding& vlc, std::string playlistName);
    // Ends a running recording; an engine error is shown in a message box.
    ~TVMOVLCRecorder() override;

    // Starts recording `mrl` with the engine options of `options` (one per
    // line); a running recording is ended first. Blocks for one second. The
    // integer is ignored. A temporary playlist that cannot be written raises
    // vcl::EFCreateError.
    void Play(const std::string& mrl, const std::string& options, int32_t) override;
    // The same with the options already one per line.
    void Play(const std::string& mrl, const std::vector<std::string>& optionLines);
    void Stop();

    int32_t VLCInstance() const { return vlcInstance_; }
    bool VLCReady() const { return vlcReady_; }
    // Why the engine is not ready; empty otherwise.
    const std::string& ErrorText() const { return errorText_; }

protected:
    // Folder of the temporary playlists, with its trailing separator: "Listes"
    // beside the program.
    virtual std::string PlaylistFolder() const;

private:
    bool LoadEngine();

    VLCBinding& vlc_;
    std::string playlistName_;
    int32_t vlcInstance_ = -1;
    bool vlcReady_ = false;
    std::string errorText_;
};
