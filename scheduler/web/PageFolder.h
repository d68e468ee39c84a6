// The page's own files beside its database, in a folder of the owner alone: the address to
// open with its token (for `serve --url` and a person running the systemd unit), and the
// temporaries of uploads and downloads, the channels' logos.
#pragma once

#include <optional>
#include <string>

namespace schedule::web {

struct PageFolder {
    std::string Folder;       // "<database stem>-page" beside the database
    std::string Address;      // the address the owner opens, written while serve runs
    std::string Temporaries;  // emptied at each start: what a serve that died left
    std::string Logos;        // the channels' logos serve fetched, named by their ids
};

PageFolder PageFolderOf(const std::string& databasePath);

// Makes the folders (0700) and removes the temporaries a previous serve left.
void PreparePageFolder(const PageFolder& folder);

// The address a running serve wrote; nothing when none runs for this database.
std::optional<std::string> RunningPageAddress(const PageFolder& folder);

}  // namespace schedule::web
