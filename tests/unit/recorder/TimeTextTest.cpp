#include <gtest/gtest.h>

#include "recorder/console/TimeText.h"

namespace {

vcl::TDateTime At(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute, uint16_t second,
                  uint16_t milliSecond = 0) {
    return vcl::EncodeDateTime({year, month, day, hour, minute, second, milliSecond});
}

TEST(TimeText, SpansInHoursMinutesAndSeconds) {
    struct Case {
        const char* text;
        std::optional<int64_t> ms;
    } cases[] = {
        {"90s", 90000},         {"45m", 2700000},     {"1h30m", 5400000},      {"2h5m10s", 7510000},
        {"0s", 0},              {"999999h", 999999LL * 3600000},             {"", std::nullopt},
        {"90", std::nullopt},   {"1m2h", std::nullopt}, {"1h1h", std::nullopt}, {"1.5h", std::nullopt},
        {"-5m", std::nullopt},  {"1234567s", std::nullopt}, {"5 m", std::nullopt}, {"5M", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadSpan(c.text), c.ms) << c.text;
}

TEST(TimeText, WhenKeepsItsSeconds) {
    const vcl::TDateTime now = At(2026, 12, 25, 20, 10, 30, 250);
    struct Case {
        const char* text;
        std::optional<vcl::TDateTime> when;
    } cases[] = {
        {"2026-12-25 20:00", At(2026, 12, 25, 20, 0, 0)},
        {"2027-01-01T00:00:59", At(2027, 1, 1, 0, 0, 59)},
        {"2028-02-29 7:05", At(2028, 2, 29, 7, 5, 0)},
        {"20:45", At(2026, 12, 25, 20, 45, 0)},
        {"7:05:09", At(2026, 12, 25, 7, 5, 9)},
        {"now", now},
        {"+90s", At(2026, 12, 25, 20, 12, 0, 250)},
        {"+1h30m", At(2026, 12, 25, 21, 40, 30, 250)},
        {"2027-02-29 10:00", std::nullopt},
        {"2026-12-25 24:00", std::nullopt},
        {"2026-12-25 20:60", std::nullopt},
        {"20:45:60", std::nullopt},
        {"2026-12-25", std::nullopt},
        {"202612252000", std::nullopt},
        {" 20:45", std::nullopt},
        {"Now", std::nullopt},
        {"+", std::nullopt},
        {"+5", std::nullopt},
        {"-5m", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<vcl::TDateTime> when = ReadWhen(c.text, now);
        ASSERT_EQ(when.has_value(), c.when.has_value()) << c.text;
        if (when) {
            EXPECT_EQ(vcl::MilliSecondsBetween(*when, *c.when), 0u) << c.text;
        }
    }
}

}  // namespace
