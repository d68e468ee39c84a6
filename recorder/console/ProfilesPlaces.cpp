/*
 * Lists the places to look for the profiles file, in order, from the program folder and the
 * environment, and takes the first that exists. FolderVariable is the single check that every
 * environment folder here passes, including the playlist folders. Only the system file is marked
 * as not to be written back.
 */
#include "recorder/console/ProfilesPlaces.h"

#include "platform/CodePage.h"
#include "platform/Files.h"

namespace {

// A folder named by the environment counts only when it is absolute, as the
// XDG base directories want. Like every path, it is kept in the programs' code page.
std::optional<std::string> FolderVariable(const EnvironmentLookup& environment, const char* name) {
    const char* value = environment(name);
    // An unset or empty variable fails the '/' test as well, so the value is never empty past this
    // point.
    if (!value || value[0] != '/') return std::nullopt;
    std::string folder = platform::Utf8ToWindows1252(value);
    // E.g. HOME=/home/u becomes "/home/u/", so ".config/" can be appended directly.
    if (folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

std::vector<std::string> ProfilesPlaces(const std::string& programFolder, const EnvironmentLookup& environment) {
    std::vector<std::string> places = {programFolder + "Programmations/profils.xml"};
    std::optional<std::string> configuration = FolderVariable(environment, "XDG_CONFIG_HOME");
    if (!configuration) {
        // HOME is read only when XDG_CONFIG_HOME is unset or relative.
        if (std::optional<std::string> home = FolderVariable(environment, "HOME")) configuration = *home + ".config/";
    }
    if (configuration) places.push_back(*configuration + "velmora/profils.xml");
    places.push_back(kSystemProfiles);
    return places;
}

std::optional<ProfilesFile> FindProfilesFile(const std::string& programFolder, const EnvironmentLookup& environment) {
    for (const std::string& place : ProfilesPlaces(programFolder, environment))
        if (platform::FileExists(place)) return NamedProfilesFile(place);
    return std::nullopt;
}

// Compares the path text only: the system file is not written back only when it is named exactly
// as kSystemProfiles.
ProfilesFile NamedProfilesFile(const std::string& path) { return {path, path != kSystemProfiles}; }

std::string PlaylistFolder(const std::string& programFolder, const EnvironmentLookup& environment) {
    const std::string besideProgram = programFolder + "Listes/";
    if (platform::DirectoryExists(besideProgram)) return besideProgram;
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"})
        if (std::optional<std::string> folder = FolderVariable(environment, name)) return *folder;
    return "/tmp/";
}
