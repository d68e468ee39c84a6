// The console's write-back of the profiles: a file that may not be written is
// left as it is without an error; a write that fails is told.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "tests/unit/TemporaryFolder.h"
#include "recorder/console/ProfilesWriteBack.h"
#include "tests/unit/FileSizeLimit.h"

namespace {

// Understood whole, but not in the written form: the load means a write.
const char kNotWrittenForm[] = "<profil nom=\"Copie TS\" enc=\"ts\" zoom=\"1\"/>";

class ProfilesWriteBackTest : public testing::Test {
protected:
    ProfilesWriteBackTest() : path_(folder_.Write("profils.xml", kNotWrittenForm)) { profiles_.LoadFromFile(path_); }

    TemporaryFolder folder_;
    std::string path_;
    TVMOListeProfils profiles_;
};

TEST_F(ProfilesWriteBackTest, AFileThatMayBeWrittenIsWrittenBack) {
    const ProfilesWriteBack writeBack = WriteProfilesBack(profiles_);
    EXPECT_FALSE(writeBack.Failed) << writeBack.Error;
    EXPECT_EQ(ReadBytes(path_), profiles_.WrittenForm());
}

// Root may write any file, but a file without any write permission says it is not to be written.
TEST_F(ProfilesWriteBackTest, AFileNobodyMayWriteIsLeftAsItIsWithoutAnError) {
    ASSERT_EQ(chmod(path_.c_str(), 0444), 0);
    struct stat before;
    ASSERT_EQ(stat(path_.c_str(), &before), 0);
    const ProfilesWriteBack writeBack = WriteProfilesBack(profiles_);
    EXPECT_FALSE(writeBack.Failed) << writeBack.Error;
    EXPECT_EQ(ReadBytes(path_), kNotWrittenForm);
    struct stat after;
    ASSERT_EQ(stat(path_.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(ProfilesWriteBackTest, AWriteThatFailsIsToldWithTheFile) {
    ProfilesWriteBack writeBack;
    {
        FileSizeLimit limit(8);
        ASSERT_TRUE(limit.Set());
        writeBack = WriteProfilesBack(profiles_);
    }
    EXPECT_TRUE(writeBack.Failed);
    EXPECT_EQ(writeBack.Error, "Impossible de cr\xC3\xA9" "er le fichier " + path_ + ".");
    EXPECT_EQ(ReadBytes(path_), kNotWrittenForm);
}

}  // namespace
