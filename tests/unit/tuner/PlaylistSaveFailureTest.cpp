/*
 * Checks that a failed save reports the system's error text and leaves the folder as it was. No
 * folder is created on the way, no extra file stays behind, and an old playlist survives a write
 * that is cut short.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "PlaylistFiles.h"
#include "tests/unit/FileSizeLimit.h"
#include "tuner/PresetList.h"

namespace {


// Counts the folder's entries; a second entry after a failed save would be a leftover file.
int EntriesIn(const std::filesystem::path& folder) {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

TEST(PlaylistSaveFailure, AMissingFolderOrAFolderInTheWayFailsWithTheSystemsReason) {
    TemporaryFolder folder;
    CPresetList list;
    list.Append();
    SaveOutcome saved = list.Save((folder / "Listes/Tuner.m3u").c_str());
    EXPECT_FALSE(saved);
    EXPECT_EQ(saved.Failure, std::strerror(ENOENT));
    std::filesystem::create_directory(folder / "Tuner.m3u");
    saved = list.Save((folder / "Tuner.m3u").c_str());
    EXPECT_FALSE(saved);
    EXPECT_EQ(saved.Failure, std::strerror(EISDIR));
    EXPECT_FALSE(std::filesystem::exists(folder / "Listes"));
    EXPECT_EQ(EntriesIn(folder.Path()), 1);
}

TEST(PlaylistSaveFailure, AWriteThatFailsHalfWayLeavesTheOldPlaylistWhole) {
    TemporaryFolder folder;
    std::string path = (folder / "Tuner.m3u");
    const std::string old = "#EXTM3U\r\n#EXTINF:ancien\r\ndshow://\r\n";
    WriteBytes(path, old);
    CPresetList list;
    list.Append();
    bool saved = true;
    {
        // The header plus one default entry is far longer than 100 bytes, so the write cannot
        // finish. The block ends the limit before the checks run.
        FileSizeLimit limit(100);
        ASSERT_TRUE(limit.Set());
        saved = static_cast<bool>(list.Save(path.c_str()));
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(EntriesIn(folder.Path()), 1);
}

}  // namespace
