/*
 * Tests the number text helpers: ParseInt and ParseFloat return whether the text was accepted and
 * write the value only on success, while FormatInt and FormatFloat print a number with no more
 * digits than it needs.
 */
#include <gtest/gtest.h>

#include <climits>

#include "mfc/rtl/NumberText.h"

namespace {

TEST(NumberText, IntegersAsTheControlsAcceptThem) {
    struct Case {
        const char* text;
        bool accepted;
        int value;
    } cases[] = {
        {"200", true, 200},        {" -1 ", true, -1},          {"+33", true, 33},
        {"\t7\r\n", true, 7},      {"2147483647", true, INT_MAX}, {"-2147483648", true, INT_MIN},
        {"2147483648", false, 0},  {"", false, 0},              {"   ", false, 0},
        {"12a", false, 0},         {"1 2", false, 0},           {"+-1", false, 0},
        {"0x10", false, 0},        {"1.0", false, 0},
    };
    for (const Case& c : cases) {
        // 12345 is a sentinel; each refused case must find it unchanged, which shows that a
        // refused parse writes nothing.
        int value = 12345;
        EXPECT_EQ(mfc::ParseInt(c.text, value), c.accepted) << c.text;
        EXPECT_EQ(value, c.accepted ? c.value : 12345) << "a refused text leaves the value: " << c.text;
    }
}

TEST(NumberText, FloatsWithAPointWhateverTheLocale) {
    struct Case {
        const char* text;
        bool accepted;
        float value;
    } cases[] = {
        {"25", true, 25.0f},   {"29.97", true, 29.97f}, {" -0.5 ", true, -0.5f}, {"1e2", true, 100.0f},
        {"+3", true, 3.0f},    {"2,5", false, 0},       {"", false, 0},          {"abc", false, 0},
        {"inf", false, 0},     {"nan", false, 0},       {"1e39", false, 0},      {"-1e300", false, 0},
    };
    for (const Case& c : cases) {
        // 7.0f plays the same role here; 1e39 and -1e300 are refused because they lie outside the
        // range of float.
        float value = 7.0f;
        EXPECT_EQ(mfc::ParseFloat(c.text, value), c.accepted) << c.text;
        EXPECT_EQ(value, c.accepted ? c.value : 7.0f) << c.text;
    }
}

TEST(NumberText, ShownWithNoMoreDigitsThanNeeded) {
    EXPECT_EQ(mfc::FormatFloat(25.0f), "25");
    EXPECT_EQ(mfc::FormatFloat(29.97f), "29.97");
    EXPECT_EQ(mfc::FormatFloat(0.0f), "0");
    EXPECT_EQ(mfc::FormatInt(-1), "-1");
    float back = 0;
    // A round trip: the formatted text must parse back to the very same float, not merely one
    // close to it.
    ASSERT_TRUE(mfc::ParseFloat(mfc::FormatFloat(29.97f), back));
    EXPECT_EQ(back, 29.97f);
}

}  // namespace
