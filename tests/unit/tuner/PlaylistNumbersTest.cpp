/*
 * Checks the number conversions used for playlist option values: leading-integer and leading-real
 * parsing, plain integer and six-decimal real formatting, and narrowing a double to a finite
 * float. The cases pin exact results at the edges: signs, whitespace, overflow, underflow,
 * infinities and NaN. The last test chains format, parse and narrow to show that two-decimal frame
 * rates survive a write and a read.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "tuner/PlaylistNumbers.h"

namespace {

using tuner::FormatFixed;
using tuner::FormatInteger;
using tuner::ParseLeadingInteger;
using tuner::ParseLeadingReal;
using tuner::ToFiniteFloat;

// Only a single leading '-' is accepted as a sign, with no '+' and no leading whitespace. Digits
// past 32 bits keep only their low 32 bits: "4294967296" is 2^32 and reads as 0, and "2147483648"
// reads as INT32_MIN.
TEST(PlaylistNumbers, IntegersAreReadUpToTheFirstOtherCharacterAndWrapBeyond32Bits) {
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"", 0},           {"-", 0},          {"abc", 0},        {"+5", 0},          {" 5", 0},
        {"0", 0},          {"007", 7},        {"12ab", 12},      {"-12 3", -12},     {"--1", 0},
        {"2147483647", 2147483647},           {"-2147483648", INT32_MIN},            {"2147483648", INT32_MIN},
        {"4294967295", -1}, {"4294967296", 0}, {"-4294967297", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseLeadingInteger(c.text), c.value) << '"' << c.text << '"';
}

TEST(PlaylistNumbers, IntegersAreWrittenPlain) {
    EXPECT_EQ(FormatInteger(0), "0");
    EXPECT_EQ(FormatInteger(200), "200");
    EXPECT_EQ(FormatInteger(-1), "-1");
    EXPECT_EQ(FormatInteger(INT32_MIN), "-2147483648");
    EXPECT_EQ(FormatInteger(INT32_MAX), "2147483647");
}

// Unlike the integer parser, this one skips leading whitespace and accepts '+'. An exponent counts
// only when digits follow it, so "1e+" gives 1, and a comma ends the number. Overflow gives a
// signed infinity and underflow gives 0. "0.0000001e310" gives 1e303, so the exponent applies to
// the whole value without overflowing first.
TEST(PlaylistNumbers, RealsAreReadLikeAtofWithAPoint) {
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"", 0.0},        {"abc", 0.0},       {".", 0.0},          {"-", 0.0},         {"+-1", 0.0},
        {"25", 25.0},     {"29.969999", 29.969999}, {" \t\n+7.5", 7.5}, {"-.5", -0.5},  {"1.5e2x", 150.0},
        {"1e", 1.0},      {"1e+", 1.0},       {"3,5", 3.0},        {"0x1p3", 0.0},     {"1e400", infinity},
        {"-1e400", -infinity}, {"1e-400", 0.0}, {"0.0000001e310", 1e303}, {"inf", infinity}, {"-Infinity", -infinity},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseLeadingReal(c.text), c.value) << '"' << c.text << '"';
    EXPECT_TRUE(std::isnan(ParseLeadingReal("nan")));
    // Four hundred nines exceed the double range, so the result is infinity, as with "1e400".
    EXPECT_EQ(ParseLeadingReal(std::string(400, '9')), infinity);
}

TEST(PlaylistNumbers, RealsBecomeTheNearestFloatAndZeroWhereNoFloatIsFinite) {
    const double infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ(ToFiniteFloat(29.969999), 29.97f);
    EXPECT_EQ(ToFiniteFloat(FLT_MAX), FLT_MAX);
    // This value lies just below the midpoint between FLT_MAX and 2^128, so it rounds down to
    // FLT_MAX. The next case is that exact midpoint: it rounds to even, which is infinity, so the
    // result is 0.
    EXPECT_EQ(ToFiniteFloat(0x1.fffffefffffffp127), FLT_MAX);
    EXPECT_EQ(ToFiniteFloat(0x1.ffffffp127), 0.0f);
    EXPECT_EQ(ToFiniteFloat(-1e300), 0.0f);
    EXPECT_EQ(ToFiniteFloat(infinity), 0.0f);
    EXPECT_EQ(ToFiniteFloat(-infinity), 0.0f);
    EXPECT_EQ(ToFiniteFloat(std::nan("")), 0.0f);
    // 1e-300 is below the smallest float and rounds to 0.
    EXPECT_EQ(ToFiniteFloat(1e-300), 0.0f);
}

TEST(PlaylistNumbers, RealsAreWrittenWithSixDecimals) {
    // 29.97f is stored as about 29.9699993, so six decimals print 29.969999. That is why the read
    // tests write that value.
    EXPECT_EQ(FormatFixed(29.97f), "29.969999");
    EXPECT_EQ(FormatFixed(25.0f), "25.000000");
    EXPECT_EQ(FormatFixed(0.0f), "0.000000");
    EXPECT_EQ(FormatFixed(-0.25f), "-0.250000");
    EXPECT_EQ(FormatFixed(0.0000005f), "0.000000");
    EXPECT_EQ(FormatFixed(FLT_MAX), "340282346638528859811704183484516925440.000000");
    EXPECT_EQ(FormatFixed(std::numeric_limits<float>::infinity()), "inf");
}

// The loop covers every 0.37 step between -1000 and 1000. Six written decimals are enough to get
// each two-decimal float back exactly.
TEST(PlaylistNumbers, FrameRatesWithTwoDecimalsSurviveWritingAndReading) {
    for (int hundredths = -100000; hundredths <= 100000; hundredths += 37) {
        float fps = static_cast<float>(hundredths) / 100.0f;
        EXPECT_EQ(ToFiniteFloat(ParseLeadingReal(FormatFixed(fps))), fps) << FormatFixed(fps);
    }
}

}  // namespace
