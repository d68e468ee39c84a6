/*
 * Checks two display helpers: the escaping of control characters in text shown on a terminal, and
 * the local-time and duration texts used near the present. The time checks run under a fixed Paris
 * zone rule, so their expected texts do not depend on the machine.
 */
#include <gtest/gtest.h>

#include "scheduler/texts/TerminalText.h"
#include "scheduler/readers/TimeDisplay.h"
#include "tests/unit/scheduler/TestTimes.h"

using namespace schedule;

namespace {

TEST(TerminalText, ControlCharactersAreEscaped) {
    struct Case {
        const char* text;
        const char* shown;
    } cases[] = {
        {"Le journal", "Le journal"},
        {"\x1B[2J\x1B]0;x\x07", "\\x1B[2J\\x1B]0;x\\x07"},
        {"a\tb\r\n\x7F", "a\\x09b\\x0D\\x0A\\x7F"},
        {"C1 \xC2\x9B" "31m", "C1 \\u009B31m"},
        {"T\xC3\xA9l\xC3\xA9 \xC2\xA0 \xE2\x80\x94 \\", "T\xC3\xA9l\xC3\xA9 \xC2\xA0 \xE2\x80\x94 \\"},
        {"broken \xC2", "broken \xC2"},
    };
    for (const Case& c : cases) EXPECT_EQ(EscapedControls(c.text), c.shown) << c.shown;
}

// In December the rule gives UTC+1, so now is 23:30 local. 23:15 UTC falls on the next local day
// (00:15 on the 14th) and is shown with its date. 23:15 UTC on the 12th is 00:15 on the 13th,
// now's own day, so only the time is shown.
TEST(TimeDisplay, DatesOnlyWhenNotToday) {
    const ScopedTimeZone paris("CET-1CEST,M3.5.0,M10.5.0/3");
    const TimePoint now = Utc(2026, 12, 13, 22, 30);  // 23:30 in Paris
    EXPECT_EQ(FormatNearNow(Utc(2026, 12, 13, 22, 45), now), "23:45");
    EXPECT_EQ(FormatNearNow(Utc(2026, 12, 13, 23, 15), now), "2026-12-14 00:15");
    EXPECT_EQ(FormatNearNow(Utc(2026, 12, 12, 23, 15), now), "00:15");
    EXPECT_EQ(TimeZoneText(now), "CET, UTC+0100");
    // Under an hour only minutes are shown, and whole hours drop the minutes: 120 min gives "2 h".
    EXPECT_EQ(FormatSpanText(std::chrono::minutes(45)), "45 min");
    EXPECT_EQ(FormatSpanText(std::chrono::minutes(23 * 60 + 18)), "23 h 18 min");
    EXPECT_EQ(FormatSpanText(std::chrono::hours(2)), "2 h");
}

}  // namespace
