/*
 * Picks the folder for temporary playlists: the program's own "Listes/" folder when it exists,
 * else the first of XDG_RUNTIME_DIR and TMPDIR that AbsoluteFolderVariable accepts, else "/tmp/".
 */
#include "recorder/console/PlaylistFolder.h"

#include "platform/Files.h"

std::string PlaylistFolder(const std::string& programFolder, const EnvironmentLookup& environment) {
    const std::string besideProgram = programFolder + "Listes/";
    if (platform::DirectoryExists(besideProgram)) return besideProgram;
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"})
        if (std::optional<std::string> folder = AbsoluteFolderVariable(environment, name)) return *folder;
    return "/tmp/";
}
