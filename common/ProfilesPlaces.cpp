/*
 * Builds the ordered list of places where profils.xml may be found, from the recorder's folder and
 * two environment variables, and picks the first place that exists unless a file was named.
 * ProfilesPlaces feeds FindProfilesFile, and every result goes through NamedProfilesFile, which
 * withholds write-back from the system file alone.
 */
#include "common/ProfilesPlaces.h"

#include "platform/Files.h"

std::optional<std::string> AbsoluteFolderVariable(const EnvironmentLookup& environment, const char* name) {
    const char* value = environment(name);
    // An unset, empty or relative value is ignored, as XDG asks; "/home/u" gains its separator and
    // gives "/home/u/".
    if (!value || value[0] != '/') return std::nullopt;
    std::string folder = value;
    if (folder.back() != '/') folder += '/';
    return folder;
}

std::vector<std::string> ProfilesPlaces(const std::string& recorderFolder, const EnvironmentLookup& environment) {
    std::vector<std::string> places;
    if (!recorderFolder.empty()) places.push_back(recorderFolder + "Programmations/profils.xml");
    std::optional<std::string> configuration = AbsoluteFolderVariable(environment, "XDG_CONFIG_HOME");
    // With XDG_CONFIG_HOME unset and HOME=/home/u, the second place is
    // /home/u/.config/velmora/profils.xml.
    if (!configuration) {
        if (std::optional<std::string> home = AbsoluteFolderVariable(environment, "HOME"))
            configuration = *home + ".config/";
    }
    if (configuration) places.push_back(*configuration + "velmora/profils.xml");
    places.push_back(kSystemProfiles);
    return places;
}

std::optional<ProfilesFile> FindProfilesFile(const std::string& named, const std::string& recorderFolder,
                                             const EnvironmentLookup& environment) {
    if (!named.empty()) return NamedProfilesFile(named);
    for (const std::string& place : ProfilesPlaces(recorderFolder, environment))
        if (platform::FileExists(place)) return NamedProfilesFile(place);
    return std::nullopt;
}

// Compares the exact text, so only a path spelled exactly as kSystemProfiles loses its write-back.
ProfilesFile NamedProfilesFile(const std::string& path) { return {path, path != kSystemProfiles}; }
