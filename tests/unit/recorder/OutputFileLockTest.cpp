// One writer per output file: the second recording of a file is refused while the first holds it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/unit/FileIdentityAt.h"
#include "tests/unit/TemporaryFolder.h"
#include "recorder/console/ConsoleOrder.h"
#include "recorder/console/OutputFileLock.h"

namespace {

namespace fs = std::filesystem;

TEST(OutputFileLock, ASecondRecordingOfTheFileIsRefusedUntilTheFirstLetsItGo) {
    TemporaryFolder folder;
    const std::string file = folder / "TVP \xC5\x81\xC3\xB3" "d\xC5\xBA.ts";
    // first holds the file until Release(). Meanwhile a second lock on the same name throws
    // BadOrder with a message quoting the path.
    OutputFileLock first(file);
    try {
        OutputFileLock second(file);
        ADD_FAILURE() << "locked twice";
    } catch (const BadOrder& refusal) {
        EXPECT_EQ(std::string(refusal.what()),
                  "\xC2\xAB " + file + " \xC2\xBB : un autre enregistrement \xC3\xA9" "crit d\xC3\xA9j\xC3\xA0 ce fichier");
    }
    // After Release() a new lock succeeds; the temporary inside EXPECT_NO_THROW is destroyed at
    // once.
    first.Release();
    EXPECT_NO_THROW(OutputFileLock{file});
}

TEST(OutputFileLock, AFileTheLockMadeAndNothingWroteIsRemoved) {
    TemporaryFolder folder;
    {
        // The lock makes the file when it is absent. Leaving the scope removes it only if the lock
        // made it and it is still empty: written.ts keeps its byte, and the empty file that was
        // already there stays.
        OutputFileLock lock(folder / "empty.ts");
        EXPECT_TRUE(fs::exists(folder / "empty.ts")) << "made to be locked";
    }
    EXPECT_FALSE(fs::exists(folder / "empty.ts"));

    {
        OutputFileLock lock(folder / "written.ts");
        WriteBytes(folder / "written.ts", "G");
    }
    EXPECT_EQ(ReadBytes(folder / "written.ts"), "G");

    // An empty file that was there already is the user's.
    WriteBytes(folder / "there.ts", "");
    { OutputFileLock lock(folder / "there.ts"); }
    EXPECT_TRUE(fs::exists(folder / "there.ts"));
}

TEST(OutputFileLock, AFileThatCannotBeOpenedIsLeftToTheEngine) {
    TemporaryFolder folder;
    // A path that cannot be opened, here inside a missing folder, gives no warning and makes no
    // folder. Nothing is held, so a second lock on it also succeeds.
    OutputFileLock lock(folder / "missing/x.ts");
    EXPECT_EQ(lock.Warning(), "");
    EXPECT_FALSE(fs::exists(folder / "missing"));
    EXPECT_NO_THROW(OutputFileLock{folder / "missing/x.ts"});
}

TEST(OutputFileLock, ALinkAtTheNameIsRefusedAndLeftAsItIs) {
    TemporaryFolder folder;
    const std::string owners = folder.Write("owners-file.txt", "24 bytes of the owner...");
    // A link to an existing file and a dangling link are both refused. The 24-byte target is
    // untouched, and no file appears where the dangling link points.
    fs::create_symlink(owners, folder / "link.ts");
    fs::create_symlink(folder / "nowhere.ts", folder / "dangling.ts");
    for (const char* name : {"link.ts", "dangling.ts"}) {
        EXPECT_THROW(OutputFileLock{folder / name}, BadOrder) << name;
    }
    EXPECT_EQ(fs::file_size(owners), 24u);
    EXPECT_FALSE(fs::exists(folder / "nowhere.ts")) << "a dangling link made no file where it points";
}

TEST(OutputFileLock, APipeOrAFolderAtTheNameIsLeftToTheEngineWithoutWaiting) {
    TemporaryFolder folder;
    // Opening a FIFO for writing can block until a reader comes. The lock returns at once with no
    // EnginePath, as it does for a folder.
    ASSERT_EQ(mkfifo((folder / "pipe.ts").c_str(), 0600), 0);
    fs::create_directory(folder / "folder.ts");
    for (const char* name : {"pipe.ts", "folder.ts"}) {
        const OutputFileLock lock(folder / name);
        EXPECT_FALSE(lock.EnginePath()) << name;
    }
}

TEST(OutputFileLock, TheEngineWritesTheFileOpenedEvenWhenItsNameIsSwappedForALink) {
    TemporaryFolder folder;
    const std::string recording = folder / "film.ts";
    const std::string owners = folder.Write("owners-file.txt", "kept");
    // EnginePath() reaches the file the lock opened, not the name. After film.ts moves to moved.ts
    // and a link to owners takes its name, the 8 bytes of "recorded" land in moved.ts and owners
    // keeps its 4.
    OutputFileLock lock(recording);
    ASSERT_TRUE(lock.EnginePath());
    fs::rename(recording, folder / "moved.ts");
    fs::create_symlink(owners, recording);
    std::ofstream(*lock.EnginePath(), std::ios::app) << "recorded";
    EXPECT_EQ(fs::file_size(owners), 4u);
    EXPECT_EQ(fs::file_size(folder / "moved.ts"), 8u);
}

}  // namespace

// A launch the scheduler made the file for writes that file only: one put at its name since
// (moved over it, or removed and made again) is refused, never appended to.
TEST(OutputFileLock, AFileExpectedByTheSchedulerMustStillBeTheOneAtTheName) {
    TemporaryFolder folder;
    const std::string file = folder.Write("rec.ts", "first launch");
    // kept is the identity of the file the earlier launch found. A lock given it accepts that same
    // file, refuses one renamed over the name and leaves its text as it was, and refuses a removed
    // file without making it again.
    const FileIdentity kept = IdentityAt(file);
    EXPECT_NO_THROW(OutputFileLock(file, kept));

    const std::string other = folder.Write("other.ts", "another recording");
    fs::rename(other, file);
    EXPECT_THROW(OutputFileLock(file, kept), BadOrder);
    EXPECT_EQ(ReadBytes(file), "another recording");

    fs::remove(file);
    EXPECT_THROW(OutputFileLock(file, kept), BadOrder);
    EXPECT_FALSE(fs::exists(file)) << "not made again under the expected file's name";
}

// The scheduler makes the file before the recorder starts: left empty, it goes as one the
// recorder made would.
TEST(OutputFileLock, AnEmptyFileTheSchedulerMadeIsRemovedWhenNothingWroteIt) {
    TemporaryFolder folder;
    const std::string file = folder.Write("rec.ts", "");
    { OutputFileLock lock(file, IdentityAt(file)); }
    // A lock given the identity of an empty file the scheduler made removes it when it goes, as if
    // the lock had made it.
    EXPECT_FALSE(fs::exists(file));
}
