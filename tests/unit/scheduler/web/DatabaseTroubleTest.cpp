// The runner's last database error, kept beside the database, at the head of list and on the page.
#include <gtest/gtest.h>

#include <sstream>

#include "../BuiltTexts.h"
#include "scheduler/commands/Commands.h"
#include "scheduler/store/DatabaseTrouble.h"
#include "scheduler/store/ScheduleDatabase.h"
#include "scheduler/web/WebQueries.h"
#include "tests/unit/TemporaryFolder.h"
#include "tests/unit/scheduler/TestTimes.h"

using namespace schedule;

namespace {

// KeepDatabaseTrouble and ClearDatabaseTrouble are given only the file's path, not the open
// handle, yet each change shows at the next read through the same open database. Both readers are
// checked after each step: the list command's text and the "databaseTrouble" field of the page's
// recordings list.
TEST(DatabaseTrouble, ListAndThePageShowItUntilTheRunnerGetsPastIt) {
    // Under this POSIX rule, summer time runs from late March to late October, so December is
    // UTC+1 and the kept 19:31 UTC is shown as 20:31.
    const ScopedTimeZone paris("CET-1CEST,M3.5.0,M10.5.0/3");
    TemporaryFolder folder;
    const std::string path = folder / "schedule.db";
    SQLite::Database database = OpenScheduleDatabase(path);
    web::SizeSamples samples;
    const auto listed = [&] {
        std::ostringstream out;
        ListCommand(database, EnglishTexts(), out);
        return out.str();
    };
    EXPECT_EQ(listed(), "no recording\n");
    // With no trouble kept, the page's field is null, not an empty string.
    EXPECT_TRUE(web::RecordingsList(database, samples, EnglishTexts(), Now())["databaseTrouble"].is_null());

    KeepDatabaseTrouble(path, {Utc(2026, 12, 13, 19, 31), "database is locked"});
    const std::string shown = "! the runner could not use the database at 2026-12-13 20:31 (database is locked); it tries again";
    EXPECT_EQ(listed(), shown + "\nno recording\n");
    // The page carries the same sentence as the list's line, without its newline.
    EXPECT_EQ(web::RecordingsList(database, samples, EnglishTexts(), Now())["databaseTrouble"], shown);

    ClearDatabaseTrouble(path);
    EXPECT_EQ(listed(), "no recording\n");
    EXPECT_TRUE(web::RecordingsList(database, samples, EnglishTexts(), Now())["databaseTrouble"].is_null());
}

}  // namespace
