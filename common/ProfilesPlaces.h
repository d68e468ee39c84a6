// Where the console programs find "profils.xml": the recorder to record with
// it, the scheduler to name its files after the container the recorder will
// write. Both look alike, from the recorder's folder: the Windows layout beside
// the program first, then the usual Linux places.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Reads one environment variable; null when it is not set (std::getenv fits).
using EnvironmentLookup = std::function<const char*(const char*)>;

// The profiles the package installs; they belong to the administrator.
inline const std::string kSystemProfiles = "/etc/velmora/profils.xml";

// The folder a variable names, with its trailing separator, when it is
// absolute, as the XDG base directories want; as it is, in UTF-8 like every
// path of the Linux programs.
std::optional<std::string> AbsoluteFolderVariable(const EnvironmentLookup& environment, const char* name);

// "profils.xml" in the order it is looked for: in "Programmations/" beside the
// recorder program (with its trailing separator; empty when it is not known),
// in "velmora/" of the user's configuration folder ($XDG_CONFIG_HOME, else
// ~/.config), then kSystemProfiles.
std::vector<std::string> ProfilesPlaces(const std::string& recorderFolder, const EnvironmentLookup& environment);

struct ProfilesFile {
    std::string Path;
    // Written back at the end, as the Windows recorder does; never the system's file.
    bool WriteBack = true;
};
// The file `named` (--profiles) when one is, else the first of ProfilesPlaces
// that exists. Whether a named file exists is the caller's to tell.
std::optional<ProfilesFile> FindProfilesFile(const std::string& named, const std::string& recorderFolder,
                                             const EnvironmentLookup& environment);
// A file named on the command line.
ProfilesFile NamedProfilesFile(const std::string& path);
