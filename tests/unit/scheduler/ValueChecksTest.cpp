// The one check of the values a person gives, for add, config and the page alike.
#include <gtest/gtest.h>

#include "BuiltTexts.h"
#include "scheduler/store/ValueChecks.h"
#include "tests/unit/scheduler/TestTimes.h"

using namespace schedule;

namespace {

// Both ends are accepted, one past each is refused, and so are the int64 extremes.
TEST(ValueChecks, APaddingIsZeroToADay) {
    struct Case {
        int64_t minutes;
        bool taken;
    } cases[] = {{0, true}, {1440, true}, {-1, false}, {1441, false}, {35791395, false}, {INT64_MAX, false}, {INT64_MIN, false}};
    for (const Case& c : cases) {
        if (c.taken) {
            EXPECT_EQ(RequirePadding("post", c.minutes).count(), c.minutes);
            continue;
        }
        try {
            RequirePadding("post", c.minutes);
            ADD_FAILURE() << c.minutes << ": taken";
        } catch (const ValueError& error) {
            // A refusal is a ValueError whose text, rendered in English, repeats the name and the
            // value as given.
            EXPECT_EQ(EnglishTexts().Render(error.Said),
                      "post \"" + std::to_string(c.minutes) + "\": a padding is 0 to 1440 minutes (24 hours)");
        }
    }
}

// The first second of 2000 and the last of 2199 are accepted; one second outside each, 0 and -1
// are refused.
TEST(ValueChecks, ATimeFallsBetween2000And2199) {
    struct Case {
        int64_t unix;
        bool taken;
    } cases[] = {
        {ToUnix(Utc(2000, 1, 1, 0, 0)), true},      {ToUnix(Utc(2199, 12, 31, 23, 59, 59)), true},
        {ToUnix(Utc(1999, 12, 31, 23, 59, 59)), false}, {ToUnix(Utc(2200, 1, 1, 0, 0)), false},
        {253402300800, false},  // the year 10000
        {INT64_MAX, false},     {INT64_MIN, false},  {0, false}, {-1, false},
    };
    for (const Case& c : cases) {
        if (c.taken) {
            // An accepted time gives back the same Unix seconds.
            EXPECT_EQ(ToUnix(RequireSaneUnixTime("stop", c.unix)), c.unix);
            continue;
        }
        EXPECT_THROW(RequireSaneUnixTime("stop", c.unix), ValueError) << c.unix;
    }
    // A time given as text goes through the same range: 2299 is readable but refused.
    EXPECT_THROW(RequireWhen("--start", "2299-01-01 10:00", Utc(2026, 1, 1, 0, 0)), ValueError);
}

}  // namespace
