#include <gtest/gtest.h>

#include "scheduler/web/ByteRanges.h"

using namespace schedule::web;

TEST(ByteRanges, RangesAreMadeAbsoluteAndKeptInsideTheFile) {
    struct Case {
        std::vector<AskedRange> asked;
        uint64_t size;
        std::optional<std::vector<AskedRange>> served;
    };
    using Ranges = std::vector<AskedRange>;
    const Case cases[] = {
        {{{10, 19}}, 1000, Ranges{{10, 19}}},
        {{{990, -1}}, 1000, Ranges{{990, 999}}},
        {{{-1, 5}}, 1000, Ranges{{995, 999}}},
        {{{-1, 5000}}, 1000, Ranges{{0, 999}}},           // a suffix longer than the file: all of it
        {{{990, 2000}}, 1000, Ranges{{990, 999}}},        // cut at the end
        {{{0, 1}, {998, -1}}, 1000, Ranges{{0, 1}, {998, 999}}},
        {{{999, 999}}, 1000, Ranges{{999, 999}}},
        {{{1000, -1}}, 1000, std::nullopt},               // starts past the end
        {{{2000, 2100}}, 1000, std::nullopt},
        {{{5, 2}}, 1000, std::nullopt},                   // ends before it starts
        {{{-1, 0}}, 1000, std::nullopt},                  // an empty suffix
        {{{0, 1}, {5000, -1}}, 1000, std::nullopt},       // one range outside refuses them all
        {{{0, -1}}, 0, std::nullopt},                     // nothing in an empty file
        {Ranges(kMostRanges + 1, {0, 1}), 1000, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto served = SatisfiableRanges(c.asked, c.size);
        ASSERT_EQ(served.has_value(), c.served.has_value()) << c.asked.front().first << "-" << c.asked.front().second;
        if (served) EXPECT_EQ(*served, *c.served) << c.asked.front().first << "-" << c.asked.front().second;
    }
}

TEST(ByteRanges, OverlappingOrTouchingRangesAreServedOnceInOrder) {
    using Ranges = std::vector<AskedRange>;
    struct Case {
        Ranges asked, served;
    };
    const Case cases[] = {
        {Ranges(kMostRanges, {0, 999}), {{0, 999}}},             // the whole file asked many times
        {{{0, 9}, {10, 19}}, {{0, 19}}},                         // touching
        {{{5, 50}, {0, 9}, {40, 60}}, {{0, 60}}},                // overlapping, out of order
        {{{500, -1}, {-1, 100}}, {{500, 999}}},                  // a suffix inside an open end
        {{{90, 99}, {0, 9}}, {{0, 9}, {90, 99}}},                // apart: both, in order
        {{{0, 9}, {11, 19}}, {{0, 9}, {11, 19}}},                // a byte between them
    };
    for (const Case& c : cases) {
        const auto served = SatisfiableRanges(c.asked, 1000);
        ASSERT_TRUE(served);
        EXPECT_EQ(*served, c.served) << c.asked.front().first << "-" << c.asked.front().second;
        uint64_t bytes = 0;
        for (const auto& [first, last] : *served) bytes += static_cast<uint64_t>(last - first + 1);
        EXPECT_LE(bytes, 1000u);
    }
}
