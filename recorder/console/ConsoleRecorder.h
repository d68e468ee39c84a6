// The recorder as the Linux console drives it: temporary playlists in a folder
// the user may write to, and options handed to the engine in UTF-8, the encoding
// of today's libvlc and of the file names on Linux.
#pragma once

#include <string>

#include "recorder/uVMOVLCRecorder.h"

class ConsoleRecorder : public TVMOVLCRecorder {
public:
    ConsoleRecorder();

    // `options` in Windows-1252, as the order's texts.
    void Play(const std::string& mrl, const std::string& options, int32_t mode) override;

protected:
    std::string PlaylistFolder() const override { return playlistFolder_; }

private:
    std::string playlistFolder_;
};
