#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>

#include "PlaylistFiles.h"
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

// Lets no file grow beyond a few bytes while it lives, so that writes fail half way.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_oldHandler = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        signal(SIGXFSZ, m_oldHandler);
    }
    bool Set() const { return m_set; }

private:
    rlimit m_old{};
    sighandler_t m_oldHandler;
    bool m_set = false;
};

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
