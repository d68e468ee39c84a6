/*
 * Checks the console's progress bar and status texts: ProgressBar turns a gauge value into marks
 * and a percentage, and StatusBlock and StatusLine render one ConsoleStatus, with the channel name
 * converted to UTF-8.
 */
#include <gtest/gtest.h>

#include "recorder/console/ConsoleStatus.h"

namespace {

TEST(ConsoleStatus, ProgressBarFollowsTheGauge) {
    struct Case {
        // Despite its name, this is the gauge value. Per the cases, 200 fills the bar, anything
        // past it only raises the percentage, and the maximum value shows 499 %.
        uint64_t width;
        const char* bar;
    } cases[] = {
        {0, "[..........] 0 %"},
        {1, "[..........] 0 %"},
        {100, "[#####.....] 50 %"},
        {200, "[##########] 100 %"},
        {205, "[##########] 102 %"},
        {UINT64_MAX, "[##########] 499 %"},
    };
    for (const Case& c : cases) EXPECT_EQ(ProgressBar(c.width, 10), c.bar) << c.width;
}

TEST(ConsoleStatus, BlockAndLineShowTheWindowDetailsInUtf8) {
    ConsoleStatus status{"Cha\xEEne 2", "Le journal", "20:00", "20:45", 100, "1234 Ko"};
    const std::string block = StatusBlock(status);
    EXPECT_EQ(block,
              "Enregistrement en cours...\nCha\xC3\xAEne 2\nLe journal\n20:00  [####################"
              "....................] 50 %  20:45\n1234 Ko\n");
    EXPECT_EQ(std::count(block.begin(), block.end(), '\n'), kStatusBlockLines);
    EXPECT_EQ(StatusLine("20:22:30", status), "20:22:30 50 % 1234 Ko\n");
}

}  // namespace
