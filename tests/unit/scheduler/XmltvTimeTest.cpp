/*
 * Checks ParseXmltvTime. A time with a ±HHMM offset, with none, or without seconds gives one UTC
 * instant. Impossible dates or hours, two-digit or named offsets, and cut or empty text give
 * nothing.
 */
#include <gtest/gtest.h>

#include "scheduler/XmltvTime.h"
#include "tests/unit/scheduler/TestTimes.h"

using namespace schedule;
using namespace std::chrono;

namespace {

// 20:00 +0100 and 14:00 -0500 are both 19:00 UTC. 00:30 +0530 on the 25th goes back to 19:00 on
// the 24th. 23:00 -0500 on 31 December crosses into 2027. Without an offset the time is taken as
// UTC.
TEST(XmltvTime, OffsetsGiveTheSameInstantEverywhere) {
    struct Case {
        const char* text;
        std::optional<TimePoint> when;
    } cases[] = {
        {"20261225200000 +0100", Utc(2026, 12, 25, 19, 0)},
        {"20261225140000 -0500", Utc(2026, 12, 25, 19, 0)},
        {"20261225190000 +0000", Utc(2026, 12, 25, 19, 0)},
        {"20261225190000", Utc(2026, 12, 25, 19, 0)},
        {"202612251900", Utc(2026, 12, 25, 19, 0)},
        {"20261225003000 +0530", Utc(2026, 12, 24, 19, 0)},
        {"20261231230000 -0500", Utc(2027, 1, 1, 4, 0)},
        {"20261225200059 +0100", Utc(2026, 12, 25, 19, 0, 59)},
        {"20261225200000+0100", Utc(2026, 12, 25, 19, 0)},
        {"20260230200000 +0100", std::nullopt},
        {"20261225250000 +0100", std::nullopt},
        {"20261225200000 +01", std::nullopt},
        {"20261225200000 CET", std::nullopt},
        {"2026122520", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseXmltvTime(c.text), c.when) << c.text;
}

}  // namespace
