// The recorder of the console program. A program folder on Linux seldom has
// the "Listes" folder beside it, nor may it be writable: without it, the
// temporary playlists go to a folder of this run's own in the user's runtime
// or temporary folder, which no other user can put a link into.
#pragma once

#include <string>

#include "recorder/engine/uVMOVLCRecorder.h"

class ConsoleRecorder : public TVMOVLCRecorder {
public:
    // `programFolder`: with its trailing separator.
    ConsoleRecorder(VLCBinding& vlc, std::string programFolder, std::string playlistName);
    ~ConsoleRecorder() override;

protected:
    std::string PlaylistFolder() const override;

private:
    std::string programFolder_;
    // Made on first use; empty until then.
    mutable std::string ownFolder_;
};
