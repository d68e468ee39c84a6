#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "PlaylistFiles.h"
#include "tests/unit/FileSizeLimit.h"
#include "tuner/PresetList.h"

namespace {

using tuner_test::ReadBytes;
using tuner_test::TempFolder;
using tuner_test::WriteBytes;

int EntriesIn(const std::filesystem::path& folder) {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}

TEST(PlaylistSaveFailure, AMissingFolderOrAFolderInTheWayGivesFalse) {
    TempFolder folder;
    CPresetList list;
    list.Append();
    EXPECT_FALSE(list.Save(folder.File("Listes/Tuner.m3u").c_str()));
    std::filesystem::create_directory(folder.Path() / "Tuner.m3u");
    EXPECT_FALSE(list.Save(folder.File("Tuner.m3u").c_str()));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Listes"));
    EXPECT_EQ(EntriesIn(folder.Path()), 1);
}

TEST(PlaylistSaveFailure, AWriteThatFailsHalfWayLeavesTheOldPlaylistWhole) {
    TempFolder folder;
    std::string path = folder.File("Tuner.m3u");
    const std::string old = "#EXTM3U\r\n#EXTINF:ancien\r\ndshow://\r\n";
    WriteBytes(path, old);
    CPresetList list;
    list.Append();
    bool saved = true;
    {
        FileSizeLimit limit(100);
        ASSERT_TRUE(limit.Set());
        saved = list.Save(path.c_str());
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(EntriesIn(folder.Path()), 1);
}

}  // namespace
