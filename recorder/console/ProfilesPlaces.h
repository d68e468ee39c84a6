// Where the console recorder finds its profiles and puts its temporary playlists:
// the Windows layout beside the program first, then the usual Linux places.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Reads one environment variable; null when it is not set (std::getenv fits).
using EnvironmentLookup = std::function<const char*(const char*)>;

// The profiles the package installs; they belong to the administrator.
inline const std::string kSystemProfiles = "/etc/velmora/profils.xml";

// "profils.xml" in the order it is looked for: in "Programmations/" beside the
// program, in "velmora/" of the user's configuration folder ($XDG_CONFIG_HOME,
// else ~/.config), then kSystemProfiles.
std::vector<std::string> ProfilesPlaces(const std::string& programFolder, const EnvironmentLookup& environment);

struct ProfilesFile {
    std::string Path;
    // Written back at the end, as the Windows recorder does; never the system's file.
    bool WriteBack = true;
};
// The first of ProfilesPlaces that exists.
std::optional<ProfilesFile> FindProfilesFile(const std::string& programFolder, const EnvironmentLookup& environment);
// A file named on the command line.
ProfilesFile NamedProfilesFile(const std::string& path);

// The folder of the temporary playlists, with its trailing separator: "Listes/"
// beside the program when it exists, else $XDG_RUNTIME_DIR, else $TMPDIR, else /tmp.
std::string PlaylistFolder(const std::string& programFolder, const EnvironmentLookup& environment);
