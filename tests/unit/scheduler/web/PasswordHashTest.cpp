/*
 * Checks two things: that password hashes are salted Argon2id strings matching only their own
 * password, and that the schedule database stores the hash alone. The second test opens the
 * database inside a scope, so the connection closes before the raw database files are searched for
 * the plain phrase.
 */
#include <gtest/gtest.h>

#include "scheduler/store/ScheduleDatabase.h"
#include "scheduler/web/PasswordHash.h"
#include "scheduler/store/PagePassword.h"
#include "tests/unit/TemporaryFolder.h"

using namespace schedule;
using namespace schedule::web;

TEST(PasswordHash, IsSaltedAndMatchesOnlyItsPassword) {
    const std::string hash = HashPassword("correct horse");
    // rfind with start position 0 can only find a match at the very beginning, so it returns 0
    // exactly when the hash begins with the argon2id marker.
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
    EXPECT_EQ(hash.find("correct horse"), std::string::npos);
    EXPECT_NE(hash, HashPassword("correct horse")) << "two hashes of one password differ by their salt";
    EXPECT_TRUE(PasswordMatches(hash, "correct horse"));
    EXPECT_FALSE(PasswordMatches(hash, "correct horsE"));
    EXPECT_FALSE(PasswordMatches(hash, ""));
    // The empty stored value, which the database gives before any password is set, matches no
    // password.
    EXPECT_FALSE(PasswordMatches("", "correct horse"));
}

TEST(PasswordHash, TheDatabaseKeepsTheHashNeverThePassword) {
    TemporaryFolder folder;
    {
        // The connection lives only inside this block, so its files are closed before they are
        // read byte by byte below.
        SQLite::Database database = schedule::OpenScheduleDatabase(folder / "schedule.db");
        EXPECT_EQ(StoredPasswordHash(database), "");
        StorePasswordHash(database, HashPassword("first password"));
        // A second store replaces the first: the earlier password no longer matches what is read
        // back.
        StorePasswordHash(database, HashPassword("a secret phrase"));
        EXPECT_TRUE(PasswordMatches(StoredPasswordHash(database), "a secret phrase"));
        EXPECT_FALSE(PasswordMatches(StoredPasswordHash(database), "first password"));
    }
    // The write-ahead log may be gone once the connection closes, so a missing file is skipped; a
    // plainly stored phrase would show up in either file.
    for (const char* file : {"schedule.db", "schedule.db-wal"}) {
        if (!std::filesystem::exists(folder / file)) continue;
        const std::string bytes = ReadBytes(folder / file);
        EXPECT_EQ(bytes.find("a secret phrase"), std::string::npos) << file;
    }
}
