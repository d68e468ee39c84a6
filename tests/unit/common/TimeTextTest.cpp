// The one grammar of times and spans of both console programs.
#include <gtest/gtest.h>

#include "common/TimeText.h"
#include "tests/unit/ScopedTimeZone.h"

using namespace std::chrono;
using timetext::DaySide;
using timetext::Instant;

namespace {

// Builds an instant from UTC fields: whole days since the epoch plus the time; month and day are
// unsigned as chrono's month and day take them.
Instant Utc(int y, unsigned mo, unsigned d, int h, int mi, int s = 0) {
    return Instant(sys_days(year{y} / month{mo} / day{d}) + hours(h) + minutes(mi) + seconds(s));
}

// Paris time without tzdata: UTC+1, UTC+2 from the last Sunday of March to the last of October.
class ParisTime : public testing::Test {
protected:
    // POSIX TZ offsets are signed backwards, so "CET-1" is UTC+1; the change goes by default to
    // one hour ahead, on the fifth (last) Sunday of March at 02:00 and of October at 03:00.
    const ScopedTimeZone paris_{"CET-1CEST,M3.5.0,M10.5.0/3"};
};

TEST(TimeText, SpansInAnyOrderEachUnitOnce) {
    struct Case {
        const char* text;
        std::optional<seconds> span;
    } cases[] = {
        {"90s", seconds(90)},         {"45m", minutes(45)},          {"1h30m", minutes(90)},
        {"2h5m10s", seconds(7510)},   {"30m1h", minutes(90)},        {"1m2h", minutes(121)},
        {"10s2h", seconds(7210)},     {"0s", seconds(0)},            {"999999h", hours(999999)},
        {"", std::nullopt},           {"90", std::nullopt},          {"1h1h", std::nullopt},
        {"1.5h", std::nullopt},       {"-5m", std::nullopt},         {"1234567s", std::nullopt},
        {"5 m", std::nullopt},        {"1h 30m", std::nullopt},      {"5M", std::nullopt},
        {"m", std::nullopt},          {"5x", std::nullopt},
    };
    // Each unit comes at most once, in any order, lowercase, with a whole number and no spaces or
    // sign. The pair 999999h, which reads, and 1234567s, which does not, pins down where the
    // number's bound lies.
    for (const Case& c : cases) EXPECT_EQ(timetext::ReadSpan(c.text), c.span) << c.text;
}

TEST_F(ParisTime, TimesLocalWithAnOffsetOrFromTheReference) {
    // December is winter time, UTC+1, so 18:30 UTC is 19:30 local; the 250 ms shows that whole
    // seconds are not rounded into the reference.
    const Instant reference = Utc(2026, 12, 25, 18, 30) + milliseconds(250);  // 19:30:00.250 in Paris
    struct Case {
        const char* text;
        std::optional<Instant> after, before;  // a time of day alone: next to come, last passed
    } cases[] = {
        {"2026-12-25 20:00", Utc(2026, 12, 25, 19, 0), Utc(2026, 12, 25, 19, 0)},
        {"2026-12-25T20:00", Utc(2026, 12, 25, 19, 0), Utc(2026, 12, 25, 19, 0)},
        {"2028-02-29 7:05", Utc(2028, 2, 29, 6, 5), Utc(2028, 2, 29, 6, 5)},
        {"2026-07-14 22:15:30", Utc(2026, 7, 14, 20, 15, 30), Utc(2026, 7, 14, 20, 15, 30)},  // summer time
        {"2026-12-25T20:00:00+01:00", Utc(2026, 12, 25, 19, 0), Utc(2026, 12, 25, 19, 0)},
        {"2026-12-25 20:00+0100", Utc(2026, 12, 25, 19, 0), Utc(2026, 12, 25, 19, 0)},
        {"2026-12-25T19:00Z", Utc(2026, 12, 25, 19, 0), Utc(2026, 12, 25, 19, 0)},
        {"2026-12-25T20:00-05:30", Utc(2026, 12, 26, 1, 30), Utc(2026, 12, 26, 1, 30)},
        // The hour that comes twice when summer time ends, told apart by its offset.
        {"2026-10-25T02:30+02:00", Utc(2026, 10, 25, 0, 30), Utc(2026, 10, 25, 0, 30)},
        {"2026-10-25T02:30+01:00", Utc(2026, 10, 25, 1, 30), Utc(2026, 10, 25, 1, 30)},
        {"20:45", Utc(2026, 12, 25, 19, 45), Utc(2026, 12, 24, 19, 45)},
        {"7:05:09", Utc(2026, 12, 26, 6, 5, 9), Utc(2026, 12, 25, 6, 5, 9)},
        {"19:30", Utc(2026, 12, 26, 18, 30), Utc(2026, 12, 25, 18, 30)},
        {"now", reference, reference},
        {"+90s", reference + seconds(90), reference + seconds(90)},
        {"+1m2h", reference + minutes(121), reference + minutes(121)},
        {"+0s", reference, reference},
        {"2027-02-29 10:00", std::nullopt, std::nullopt},
        {"2027-02-29T10:00Z", std::nullopt, std::nullopt},
        {"2026-12-25 24:00", std::nullopt, std::nullopt},
        {"2026-12-25 20:60", std::nullopt, std::nullopt},
        {"20:45:60", std::nullopt, std::nullopt},
        {"25:00", std::nullopt, std::nullopt},
        {"20h00", std::nullopt, std::nullopt},
        {"2026-12-25", std::nullopt, std::nullopt},
        {"202612252000", std::nullopt, std::nullopt},
        {"2026-12-25T20:00+1:00", std::nullopt, std::nullopt},
        {"2026-12-25T20:00+24:00", std::nullopt, std::nullopt},
        {"2026-12-25T20:00+01:00:00", std::nullopt, std::nullopt},
        {"2026-12-25T20:00z", std::nullopt, std::nullopt},
        {"2026-12-25T20:00Z+01:00", std::nullopt, std::nullopt},
        {"20:00Z", std::nullopt, std::nullopt},
        {" 20:45", std::nullopt, std::nullopt},
        {"Now", std::nullopt, std::nullopt},
        {"tomorrow", std::nullopt, std::nullopt},
        {"+", std::nullopt, std::nullopt},
        {"+5", std::nullopt, std::nullopt},
        {"-5m", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    // "19:30" local is 250 ms before the reference, so AtOrAfter gives the next day's 18:30 UTC
    // and AtOrBefore today's. An offset or Z fixes the instant apart from the zone: 20:00-05:30 is
    // 01:30 UTC the next day. "now" and "+" spans keep the reference's 250 ms.
    for (const Case& c : cases) {
        EXPECT_EQ(timetext::ReadWhen(c.text, reference, DaySide::AtOrAfter).When, c.after) << c.text;
        EXPECT_EQ(timetext::ReadWhen(c.text, reference, DaySide::AtOrBefore).When, c.before) << c.text;
    }
}

TEST_F(ParisTime, TimeOfDayCarriesOverTheYearsEnd) {
    // 12:00 UTC is 13:00 local, so today's 08:00 has passed and the next is 1 January, 07:00 UTC.
    // Going back from 13:00 local on 1 January, the last 23:30 is 31 December, 22:30 UTC.
    EXPECT_EQ(timetext::ReadWhen("08:00", Utc(2026, 12, 31, 12, 0), DaySide::AtOrAfter).When, Utc(2027, 1, 1, 7, 0));
    EXPECT_EQ(timetext::ReadWhen("23:30", Utc(2027, 1, 1, 12, 0), DaySide::AtOrBefore).When, Utc(2026, 12, 31, 22, 30));
}

// The zone of the tz database, as a person's machine has it.
class ParisZone : public testing::Test {
protected:
    // Reads the system's tz database, unlike the POSIX rule above.
    const ScopedTimeZone paris_{"Europe/Paris"};
};

// 2026-10-25: 03:00 CEST goes back to 02:00 CET, so 02:00 to 02:59 come twice;
// 2026-03-29: 02:00 CET jumps to 03:00 CEST, so 02:00 to 02:59 never come.
TEST_F(ParisZone, LocalTimesThatSummerTimeRepeatsOrSkipsNameTheirPossibleInstants) {
    const Instant reference = Utc(2026, 3, 1, 12, 0);
    struct Case {
        const char* text;
        Instant reference;
        std::optional<Instant> when;
        const char* possible;
        bool skipped;
    } cases[] = {
        {"2026-10-25 02:30", reference, std::nullopt, "2026-10-25 02:30+02:00 or 2026-10-25 02:30+01:00", false},
        {"2026-10-25 02:00:10", reference, std::nullopt, "2026-10-25 02:00:10+02:00 or 2026-10-25 02:00:10+01:00", false},
        {"2026-03-29 02:30", reference, std::nullopt, "2026-03-29 01:30+01:00 or 2026-03-29 03:30+02:00", true},
        // A time of day alone on the night of the change.
        {"02:30", Utc(2026, 10, 24, 20, 0), std::nullopt, "2026-10-25 02:30+02:00 or 2026-10-25 02:30+01:00", false},
        {"02:15", Utc(2026, 3, 28, 20, 0), std::nullopt, "2026-03-29 01:15+01:00 or 2026-03-29 03:15+02:00", true},
        // Either side of the changes, and with an offset, one instant.
        {"2026-10-25 01:59", reference, Utc(2026, 10, 24, 23, 59), "", false},
        {"2026-10-25 03:00", reference, Utc(2026, 10, 25, 2, 0), "", false},
        {"2026-03-29 01:59", reference, Utc(2026, 3, 29, 0, 59), "", false},
        {"2026-03-29 03:00", reference, Utc(2026, 3, 29, 1, 0), "", false},
        {"2026-10-25 02:30+01:00", reference, Utc(2026, 10, 25, 1, 30), "", false},
        {"2026-10-25 02:30+02:00", reference, Utc(2026, 10, 25, 0, 30), "", false},
        // The next 02:30 after the repeated one has passed is the next day's.
        {"02:30", Utc(2026, 10, 25, 6, 0), Utc(2026, 10, 26, 1, 30), "", false},
    };
    for (const Case& c : cases) {
        // Called without a side. A local time that is repeated or skipped gives no When;
        // PossibleInstants joins its two readings with the separator, and Skipped tells a gap from
        // an overlap.
        const timetext::WhenReading reading = timetext::ReadWhen(c.text, c.reference);
        EXPECT_EQ(reading.When, c.when) << c.text;
        // For the skipped 02:30, reading it at +02:00 gives 00:30 UTC, shown as 01:30+01:00, and
        // at +01:00 gives 01:30 UTC, shown as 03:30+02:00: each reading is shown in the offset in
        // force then.
        EXPECT_EQ(timetext::PossibleInstants(reading, " or "), c.possible) << c.text;
        EXPECT_EQ(reading.Skipped, c.skipped) << c.text;
    }
}

TEST_F(ParisZone, AStopOfDayAloneFarFromTheStartNeedsItsDate) {
    // 19:00 UTC is 20:00 local in December.
    const Instant start = Utc(2026, 12, 13, 19, 0);  // 20:00
    struct Case {
        const char* stop;
        bool needsDate;
    } cases[] = {
        {"19:00", true},              // 23 hours later, the next day
        {"07:00", false},             // 11 hours: overnight
        {"08:00", false},             // 12 hours exactly
        {"08:00:01", true},           // a second more
        {"2026-12-14 19:00", false},  // the date was given
        {"+23h", false},              // so was the span
    };
    for (const Case& c : cases) {
        const timetext::WhenReading stop = timetext::ReadWhen(c.stop, start);
        // ASSERT ends the whole test at the first stop that fails to read, since the next line
        // dereferences When.
        ASSERT_TRUE(stop.When) << c.stop;
        // Read from the start, each stop falls after it: "19:00" becomes the next day, 23 hours
        // on. A time of day alone needs its date once the stop is more than 12 hours after the
        // start; exactly 12 hours does not.
        EXPECT_EQ(timetext::NeedsItsDate(stop.TimeOfDayAlone, start, *stop.When), c.needsDate) << c.stop;
    }
}

}  // namespace
