/*
 * Derives the page's paths from the database path, makes its folders, and reads back the address a
 * running serve wrote.
 */
#include "scheduler/web/PageFolder.h"

#include <filesystem>
#include <fstream>

#include "scheduler/platform/PrivateFiles.h"
#include "scheduler/store/ScheduleDatabase.h"

namespace schedule::web {

PageFolder PageFolderOf(const std::string& databasePath) {
    const std::filesystem::path folder = FolderBesideDatabase(databasePath, "-page");
    return {folder.string(), (folder / "address").string(), (folder / "temporary").string(), (folder / "logos").string()};
}

void PreparePageFolder(const PageFolder& folder) {
    MakePrivateFolders(folder.Folder);
    // Removing the temporaries and then remaking them leaves that folder empty at each start.
    std::filesystem::remove_all(folder.Temporaries);
    MakePrivateFolders(folder.Temporaries);
    MakePrivateFolders(folder.Logos);
}

std::optional<std::string> RunningPageAddress(const PageFolder& folder) {
    std::ifstream file(folder.Address);
    std::string address;
    // Only the first line counts; a missing file or an empty first line gives nothing.
    if (!std::getline(file, address) || address.empty()) return std::nullopt;
    return address;
}

}  // namespace schedule::web
