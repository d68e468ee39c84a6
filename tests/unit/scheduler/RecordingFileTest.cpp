// The file a launch records into is made before its recorder starts, and a launch that
// appends finds the very file the recording wrote, or none.
#include <gtest/gtest.h>

#include <filesystem>

#include "scheduler/platform/RecordingFile.h"
#include "tests/unit/FileIdentityAt.h"
#include "tests/unit/TemporaryFolder.h"

using namespace schedule;
namespace fs = std::filesystem;

namespace {

TEST(RecordingFile, AMissingFileIsMadeAndKnownByItsIdentity) {
    TemporaryFolder folder;
    const std::optional<FileIdentity> made = PrepareRecordingFile(folder / "rec.ts", std::nullopt);
    ASSERT_TRUE(made);
    EXPECT_EQ(*made, IdentityAt(folder / "rec.ts"));
    EXPECT_EQ(fs::file_size(folder / "rec.ts"), 0u);
}

TEST(RecordingFile, ALaunchThatAppendsTakesOnlyTheFileTheRecordingWrote) {
    TemporaryFolder folder;
    const std::string file = folder.Write("rec.ts", "first launch");
    const FileIdentity kept = IdentityAt(file);
    EXPECT_EQ(PrepareRecordingFile(file, kept), kept);
    EXPECT_FALSE(ReplacedSince(file, kept));

    // Another of the owner's files moved over it: not the recording's, not appended to.
    fs::rename(folder.Write("other.ts", "another recording"), file);
    EXPECT_THROW(PrepareRecordingFile(file, kept), FileReplaced);
    EXPECT_EQ(ReadBytes(file), "another recording");

    EXPECT_TRUE(ReplacedSince(file, kept));
    EXPECT_FALSE(ReplacedSince(file, std::nullopt)) << "nothing kept: nothing to compare";

    // Removed: the recording starts a file anew.
    fs::remove(file);
    EXPECT_FALSE(ReplacedSince(file, kept));
    const std::optional<FileIdentity> anew = PrepareRecordingFile(file, kept);
    ASSERT_TRUE(anew);
    EXPECT_EQ(*anew, IdentityAt(file));
}

// A recording made before identities were kept takes the plain file at its name, as before.
TEST(RecordingFile, WithoutAKeptIdentityThePlainFileAtTheNameIsTaken) {
    TemporaryFolder folder;
    const std::string file = folder.Write("rec.ts", "recorded before");
    EXPECT_EQ(PrepareRecordingFile(file, std::nullopt), IdentityAt(file));
}

// A link or a folder is the recorder's to refuse, with its reason; the link's target is untouched.
TEST(RecordingFile, NoLinkIsFollowedNorAnythingButAPlainFileTaken) {
    TemporaryFolder folder;
    const std::string target = folder.Write("owners.txt", "not a recording");
    fs::create_symlink(target, folder / "link.ts");
    fs::create_directory(folder / "folder.ts");
    for (const std::string name : {"link.ts", "folder.ts"}) {
        EXPECT_FALSE(PrepareRecordingFile(folder / name, std::nullopt)) << name;
        EXPECT_FALSE(PrepareRecordingFile(folder / name, IdentityAt(target))) << name;
        EXPECT_TRUE(ReplacedSince(folder / name, IdentityAt(target))) << name;
    }
    EXPECT_EQ(ReadBytes(target), "not a recording");
}

}  // namespace
