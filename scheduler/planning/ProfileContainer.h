// Which container a profile of "profils.xml" records into, for the file's extension.
#pragma once

#include <optional>
#include <string>

#include "scheduler/store/UserFolders.h"

namespace schedule {

// The profiles file the recorder at `recorderFolder` (see RecorderFolder) will
// read: the file `named`, else the first that exists where the recorder looks
// (common/ProfilesPlaces.h). In UTF-8; nothing when there is none.
std::optional<std::string> FindProfilesFile(const std::string& named, const std::string& recorderFolder,
                                            const EnvironmentLookup& environment);

// The extension for a stream-output chain's "mux=" ("ps" records MPEG program streams: "mpg").
std::string ExtensionOfChain(const std::string& soutChain);

struct ProfileChoice {
    std::string Extension;
    bool Known = false;  // false: the recorder falls back to its default chain
};
// The container of the profile `name` (UTF-8) of the profiles file, or of the
// recorder's default chain when there is no such profile or no file.
ProfileChoice ChooseProfile(const std::optional<std::string>& profilesFile, const std::string& name);

}  // namespace schedule
