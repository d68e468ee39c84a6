/*
 * Chooses the folder for the temporary playlists and removes this run's own folder afterwards.
 * When the chooser returns the program's "Listes/" folder, that folder is used as it is. Otherwise
 * a folder is made once with mkdtemp, kept in ownFolder_ for later calls, and removed by the
 * destructor.
 */
#include "recorder/console/ConsoleRecorder.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/CodePage.h"
#include "platform/Files.h"
#include "recorder/console/PlaylistFolder.h"

ConsoleRecorder::ConsoleRecorder(VLCBinding& vlc, std::string programFolder, std::string playlistName)
    : TVMOVLCRecorder(nullptr, vlc, std::move(playlistName)), programFolder_(std::move(programFolder)) {}

ConsoleRecorder::~ConsoleRecorder() {
    // rmdir removes the folder only if it is empty by then.
    if (!ownFolder_.empty()) rmdir(platform::AnsiToUtf8(ownFolder_).c_str());
}

std::string ConsoleRecorder::PlaylistFolder() const {
    if (!ownFolder_.empty()) return ownFolder_;
    const std::string chosen = ::PlaylistFolder(programFolder_, std::getenv);
    if (chosen == programFolder_ + "Listes/") return chosen;
    // mkdtemp replaces the six X's in place with a unique suffix and makes the folder with access
    // for its owner alone.
    std::string pattern = platform::AnsiToUtf8(chosen) + "velmora-XXXXXX";
    // Without a folder of its own, writing the playlist fails as it would beside the program.
    if (!mkdtemp(pattern.data())) return programFolder_ + "Listes/";
    ownFolder_ = pattern + "/";
    return ownFolder_;
}
