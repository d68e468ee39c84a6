// Files put in the place of others in one step, and file names given in the
// programs' code page.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/Files.h"
#include "tests/unit/FileSizeLimit.h"
#include "tests/unit/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

class ReplaceFile : public testing::Test {
protected:
    // Counts every entry in the folder, so a temporary file left beside the target shows up as a
    // count above one.
    int Entries() const { return static_cast<int>(std::distance(fs::directory_iterator(folder_), {})); }

    // Declared before folder_ and path_, which are initialised from it in declaration order;
    // moving it below them would call Path() on an object not yet constructed.
    const TemporaryFolder temporary_;
    const fs::path folder_ = temporary_.Path();
    const fs::path path_ = folder_ / "profils.xml";
};

TEST_F(ReplaceFile, TheNewFileKeepsThePermissionsAndTheOwnerOfTheOld) {
    WriteBytes(path_, "old");
    ASSERT_EQ(chmod(path_.c_str(), 0640), 0);
    // Only a privileged process may give a file to someone else, and so keep another's owner.
    const bool privileged = geteuid() == 0;
    if (privileged) {
        ASSERT_EQ(chown(path_.c_str(), 4321, 4322), 0);
    }

    ASSERT_TRUE(platform::ReplaceFileAtomically(path_.string(), "new"));

    struct stat info;
    ASSERT_EQ(stat(path_.c_str(), &info), 0);
    // Only the permission bits are compared, because the mask 07777 removes the file type bits
    // that st_mode also carries.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    if (privileged) {
        EXPECT_EQ(info.st_uid, 4321u);
        EXPECT_EQ(info.st_gid, 4322u);
    }
    EXPECT_EQ(ReadBytes(path_), "new");
}

TEST_F(ReplaceFile, ThroughASymbolicLinkTheFileItPointsToIsReplaced) {
    fs::create_directory(folder_ / "shared");
    const fs::path target = folder_ / "shared" / "profils.xml";
    WriteBytes(target, "old");
    fs::create_symlink(target, path_);

    ASSERT_TRUE(platform::ReplaceFileAtomically(path_.string(), "new"));

    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(ReadBytes(target), "new");
    // One entry in the shared folder means the link was followed and no temporary file was left
    // beside the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "shared"), {}), 1);
}

// A run killed before it could clean up leaves its temporary file behind, and
// another run may be writing its own: neither is in the way, nor touched.
TEST_F(ReplaceFile, TheTemporariesOfOtherRunsAreNeitherInTheWayNorTouched) {
    WriteBytes(path_, "old");
    const std::string leftover = path_.string() + ".0123456789abcdef.tmp";
    WriteBytes(leftover, "killed");
    fs::create_directory(path_.string() + ".fedcba9876543210.tmp");

    EXPECT_TRUE(platform::ReplaceFileAtomically(path_.string(), "new"));
    EXPECT_EQ(ReadBytes(path_), "new");
    EXPECT_EQ(ReadBytes(leftover), "killed");
    EXPECT_TRUE(fs::is_directory(path_.string() + ".fedcba9876543210.tmp"));
    // Three entries: the target, the leftover file and the foreign directory, so this run removed
    // its own temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(path_.parent_path()), {}), 3);
}

TEST_F(ReplaceFile, AWriteThatFailsHalfWayLeavesTheOldFileWholeAndNothingBeside) {
    WriteBytes(path_, "old");
    bool replaced = true;
    {
        // Four bytes is less than the new text, so the write must fail partway; the block ends
        // limit before the checks below read the file.
        FileSizeLimit limit(4);
        ASSERT_TRUE(limit.Set());
        replaced = platform::ReplaceFileAtomically(path_.string(), "far more than four bytes");
    }
    EXPECT_FALSE(replaced);
    EXPECT_EQ(ReadBytes(path_), "old");
    // One entry: the temporary file of the failed write was removed, not left beside the original.
    EXPECT_EQ(Entries(), 1);
}

TEST_F(ReplaceFile, OnlyAFileThatStillHoldsWhatWasExpectedIsReplaced) {
    struct Case {
        const char* current;
        platform::ReplaceOutcome outcome;
        const char* after;
    } cases[] = {
        {"loaded", platform::ReplaceOutcome::Replaced, "new"},
        {"edited by another program", platform::ReplaceOutcome::FileChanged, "edited by another program"},
        {"", platform::ReplaceOutcome::FileChanged, ""},
    };
    for (const Case& c : cases) {
        // Each case rewrites the file first, so no case depends on another; the empty file shows
        // that emptied content also counts as changed.
        WriteBytes(path_, c.current);
        EXPECT_EQ(platform::ReplaceFileIfUnchanged(path_.string(), "loaded", "new"), c.outcome) << c.current;
        EXPECT_EQ(ReadBytes(path_), c.after);
        EXPECT_EQ(Entries(), 1) << c.current;
    }
}

// The programs hold texts in Windows-1252; the names on disk here are UTF-8.
TEST_F(ReplaceFile, FileNamesInTheProgramsCodePageNameTheUtf8Files) {
    // path::string() keeps the bytes as given, so ansiName holds Windows-1252 bytes while utf8Name
    // holds the form the functions must map them to.
    const std::string ansiName = (folder_ / "\xE9mission \x80.ts").string();
    const fs::path utf8Name = folder_ / "\xC3\xA9mission \xE2\x82\xAC.ts";

    ASSERT_TRUE(platform::ReplaceFileAtomically(ansiName, "12345"));
    EXPECT_EQ(ReadBytes(utf8Name), "12345");
    EXPECT_TRUE(platform::FileExists(ansiName));
    EXPECT_EQ(platform::FileSize(ansiName), 5u);
    EXPECT_EQ(platform::ReadSharedFile(ansiName), "12345");
    EXPECT_TRUE(platform::DeleteFileAt(ansiName));
    // The UTF-8 file being gone after DeleteFileAt shows that the delete, like every call above,
    // reached the same file through the converted name.
    EXPECT_FALSE(fs::exists(utf8Name));

    fs::create_directory(folder_ / "\xC3\xA9t\xC3\xA9");
    // Directory names are converted the same way: the folder is made under its UTF-8 name and
    // asked for under its Windows-1252 name.
    EXPECT_TRUE(platform::DirectoryExists((folder_ / "\xE9t\xE9").string()));
}

}  // namespace
