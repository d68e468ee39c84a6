#include <gtest/gtest.h>

#include "scheduler/readers/TimeText.h"
#include "scheduler/store/ValueChecks.h"
#include "tests/unit/scheduler/TestTimes.h"

using namespace schedule;
using namespace std::chrono;

namespace {

// Paris time without tzdata: UTC+1, UTC+2 from the last Sunday of March to the last of October.
class ParisTime : public testing::Test {
protected:
    const ScopedTimeZone paris_{"CET-1CEST,M3.5.0,M10.5.0/3"};
};

TEST_F(ParisTime, FormatsAreTheRecordersAndTheLists) {
    EXPECT_EQ(FormatLocal(Utc(2026, 7, 14, 20, 15, 30)), "2026-07-14 22:15:30");
    EXPECT_EQ(FormatLocalMinutes(Utc(2026, 12, 25, 19, 0)), "2026-12-25 20:00");
    EXPECT_EQ(RequireWhen("--start", FormatLocal(Utc(2026, 3, 29, 1, 30, 1)), Utc(2026, 1, 1, 0, 0)).When,
              Utc(2026, 3, 29, 1, 30, 1));
}

}  // namespace
