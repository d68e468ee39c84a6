// The recorder reads times in the shared grammar into its local date-times.
#include <gtest/gtest.h>

#include "recorder/console/TimeText.h"
#include "tests/unit/ScopedTimeZone.h"

namespace {

vcl::TDateTime At(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute, uint16_t second,
                  uint16_t milliSecond = 0) {
    return vcl::EncodeDateTime({year, month, day, hour, minute, second, milliSecond});
}

TEST(TimeText, SpansInMilliseconds) {
    // Units may come in any order, and a bare number with no unit is not a span.
    EXPECT_EQ(ReadSpan("1h30m"), 5400000);
    EXPECT_EQ(ReadSpan("30m1h"), 5400000);
    EXPECT_EQ(ReadSpan("90"), std::nullopt);
}

TEST(TimeText, LocalDateTimesKeepTheirMilliseconds) {
    // Central European rules: 18:00Z in July reads as 20:00 local summer time.
    const ScopedTimeZone paris("CET-1CEST,M3.5.0,M10.5.0/3");
    const vcl::TDateTime now = At(2026, 12, 25, 20, 10, 30, 250);
    struct Case {
        const char* text;
        timetext::DaySide side;
        std::optional<vcl::TDateTime> when;
    } cases[] = {
        {"2026-12-25 20:00", timetext::DaySide::AtOrAfter, At(2026, 12, 25, 20, 0, 0)},
        {"2026-07-14T18:00Z", timetext::DaySide::AtOrAfter, At(2026, 7, 14, 20, 0, 0)},
        {"now", timetext::DaySide::AtOrAfter, now},
        {"+90s", timetext::DaySide::AtOrAfter, At(2026, 12, 25, 20, 12, 0, 250)},
        {"20:00", timetext::DaySide::AtOrAfter, At(2026, 12, 26, 20, 0, 0)},
        {"20:00", timetext::DaySide::AtOrBefore, At(2026, 12, 25, 20, 0, 0)},
        {"20:60", timetext::DaySide::AtOrAfter, std::nullopt},
    };
    // now carries 250 ms, which +90s keeps. 20:00 lies before now, so AtOrAfter moves it to the
    // next day, and AtOrBefore keeps today.
    for (const Case& c : cases) {
        const std::optional<timetext::Instant> when = ReadWhen(c.text, now, c.side).When;
        ASSERT_EQ(when.has_value(), c.when.has_value()) << c.text;
        if (when) {
            EXPECT_EQ(vcl::MilliSecondsBetween(LocalOf(*when), *c.when), 0u) << c.text;
        }
    }
}

}  // namespace
