// A recorder whose temporary playlists go to a folder of the test's own, so
// that tests never share the "Listes" folder beside the test program.
#pragma once

#include <string>
#include <utility>

#include "recorder/engine/uVMOVLCRecorder.h"

class FolderRecorder : public TVMOVLCRecorder {
public:
    FolderRecorder(std::string folder, VLCBinding& vlc, const vcl::TApplication& application)
        : TVMOVLCRecorder(nullptr, vlc, RecorderPlaylistName(application)), folder_(std::move(folder)) {}

protected:
    std::string PlaylistFolder() const override { return folder_; }

private:
    std::string folder_;
};
