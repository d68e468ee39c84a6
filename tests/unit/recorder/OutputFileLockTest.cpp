// One writer per output file: the second recording of a file is refused while the first holds it.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/unit/TemporaryFolder.h"
#include "recorder/console/ConsoleOrder.h"
#include "recorder/console/OutputFileLock.h"

namespace {

namespace fs = std::filesystem;

TEST(OutputFileLock, ASecondRecordingOfTheFileIsRefusedUntilTheFirstLetsItGo) {
    TemporaryFolder folder;
    const std::string file = folder / "TVP \xC5\x81\xC3\xB3" "d\xC5\xBA.ts";
    OutputFileLock first(file);
    try {
        OutputFileLock second(file);
        ADD_FAILURE() << "locked twice";
    } catch (const BadOrder& refusal) {
        EXPECT_EQ(std::string(refusal.what()),
                  "\xC2\xAB " + file + " \xC2\xBB : un autre enregistrement \xC3\xA9" "crit d\xC3\xA9j\xC3\xA0 ce fichier");
    }
    first.Release();
    EXPECT_NO_THROW(OutputFileLock{file});
}

TEST(OutputFileLock, AFileTheLockMadeAndNothingWroteIsRemoved) {
    TemporaryFolder folder;
    {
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
    OutputFileLock lock(folder / "missing/x.ts");
    EXPECT_EQ(lock.Warning(), "");
    EXPECT_FALSE(fs::exists(folder / "missing"));
    EXPECT_NO_THROW(OutputFileLock{folder / "missing/x.ts"});
}

}  // namespace
