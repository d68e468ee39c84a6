// Where the console recorder puts its temporary playlists.
#pragma once

#include <string>

#include "common/ProfilesPlaces.h"

// The folder of the temporary playlists, with its trailing separator: "Listes/"
// beside the program when it exists, else $XDG_RUNTIME_DIR, else $TMPDIR, else /tmp.
std::string PlaylistFolder(const std::string& programFolder, const EnvironmentLookup& environment);
