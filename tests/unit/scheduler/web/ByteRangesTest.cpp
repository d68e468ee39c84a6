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
