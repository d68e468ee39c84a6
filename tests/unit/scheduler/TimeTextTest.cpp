#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "scheduler/TimeText.h"
#include "tests/unit/scheduler/TestTimes.h"

using namespace schedule;
using namespace std::chrono;

namespace {

// Paris time without tzdata: UTC+1, UTC+2 from the last Sunday of March to the last of October.
class ParisTime : public testing::Test {
protected:
    const ScopedTimeZone paris_{"CET-1CEST,M3.5.0,M10.5.0/3"};
};

TEST(TimeText, SpansAsPeopleWriteThem) {
    struct Case {
        const char* text;
        std::optional<seconds> span;
    } cases[] = {
        {"90s", seconds(90)},   {"45m", minutes(45)}, {"1h30m", minutes(90)}, {"2h", hours(2)},
        {"1h0m5s", seconds(3605)}, {"", std::nullopt},  {"0m", std::nullopt},   {"45", std::nullopt},
        {"m", std::nullopt},    {"5x", std::nullopt}, {"-5m", std::nullopt},  {"1h 30m", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseSpan(c.text), c.span) << c.text;
}

TEST_F(ParisTime, WhenIsReadInLocalTime) {
    const TimePoint reference = Utc(2026, 12, 25, 18, 30);  // 19:30 in Paris
    struct Case {
        const char* text;
        std::optional<TimePoint> when;
    } cases[] = {
        {"2026-12-25 20:00", Utc(2026, 12, 25, 19, 0)},
        {"2026-07-14 22:15:30", Utc(2026, 7, 14, 20, 15, 30)},  // summer time
        {"20:00", Utc(2026, 12, 25, 19, 0)},                   // later today
        {"19:00", Utc(2026, 12, 26, 18, 0)},                   // passed: tomorrow
        {"19:30", reference},
        {"now", reference},
        {"+1h30m", reference + minutes(90)},
        {"2026-02-30 20:00", std::nullopt},
        {"2026-12-25 24:00", std::nullopt},
        {"25:00", std::nullopt},
        {"20h00", std::nullopt},
        {"tomorrow", std::nullopt},
        {"+", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseWhen(c.text, reference), c.when) << c.text;
}

TEST_F(ParisTime, TimeOfDayCarriesOverTheMonthsEnd) {
    EXPECT_EQ(ParseWhen("08:00", Utc(2026, 12, 31, 12, 0)), Utc(2027, 1, 1, 7, 0));
}

TEST_F(ParisTime, FormatsAreTheRecordersAndTheLists) {
    EXPECT_EQ(FormatLocal(Utc(2026, 7, 14, 20, 15, 30)), "2026-07-14 22:15:30");
    EXPECT_EQ(FormatLocalMinutes(Utc(2026, 12, 25, 19, 0)), "2026-12-25 20:00");
    EXPECT_EQ(ParseWhen(FormatLocal(Utc(2026, 3, 29, 1, 30, 1)), Utc(2026, 1, 1, 0, 0)), Utc(2026, 3, 29, 1, 30, 1));
}

}  // namespace
