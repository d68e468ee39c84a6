/*
 * Checks the decisions DecideMonitorTick takes on each tick of a recording. From start, stop,
 * clock, last growth time and file size it gives a gauge width, an end flag, a size label and a
 * restart request. A parameterised suite built on TickAt covers the gauge, and GaugeWidth,
 * SizeLabel and IsStalled are also checked on their own. TickSizeTest fixes a one-hour recording
 * whose file held 100 KiB at 18:10 and moves the clock from there.
 */
#include <gtest/gtest.h>

#include <limits>

#include "recorder/RecordingMonitor.h"

namespace {

using vcl::IncMilliSecond;
using vcl::TDateTime;

constexpr int64_t kMinute = 60000;
constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();

// Every date falls on one fixed day with zero seconds, so only hour and minute vary.
TDateTime At(uint16_t hour, uint16_t minute) { return vcl::EncodeDateTime({2007, 12, 25, hour, minute, 0, 0}); }

// A tick of a recording whose file keeps the size of the last tick.
MonitorTickDecision TickAt(TDateTime start, TDateTime stop, TDateTime now) {
    // Last growth is the tick's own moment, so no case here can stall and only gauge and end are
    // at stake.
    MonitorTickInput input;
    input.startTime = start;
    input.stopTime = stop;
    input.hiddenOnce = true;
    input.lastGrowth = now;
    input.now = now;
    return DecideMonitorTick(input);
}

// One row of the gauge table: the offset from start may be negative, and width and terminate are
// the expected outcome.
struct GaugeCase {
    const char* name;
    int startHour, startMinute, stopHour, stopMinute;
    int64_t nowFromStartMs;
    uint64_t width;
    bool terminate;
};

class GaugeTest : public testing::TestWithParam<GaugeCase> {};

TEST_P(GaugeTest, WidthAndEndFollowTheClock) {
    const GaugeCase& c = GetParam();
    TDateTime start = At(c.startHour, c.startMinute);
    TDateTime stop = At(c.stopHour, c.stopMinute);
    MonitorTickDecision d = TickAt(start, stop, IncMilliSecond(start, c.nowFromStartMs));
    EXPECT_EQ(d.gaugeWidth, c.width);
    EXPECT_EQ(d.terminate, c.terminate);
}

// Width is elapsed*200/span, floored, and the end comes at 205 (102.5%). Elapsed counts either
// side of the start. A 3 h 10 span is 11400000 ms, so 11685000 ms gives 205, while one ms less
// gives 204. 62 minutes before an 18:00 to 19:00 start gives 206 and ends it. An empty span gives
// 0 and never ends.
INSTANTIATE_TEST_SUITE_P(
    Recordings, GaugeTest,
    testing::Values(
        GaugeCase{"OneHourHalfWay", 18, 0, 19, 0, 30 * kMinute, 100, false},
        GaugeCase{"OneHourAtStop", 18, 0, 19, 0, 60 * kMinute, 200, false},
        GaugeCase{"OneHourJustBefore102_5Percent", 18, 0, 19, 0, 61 * kMinute + 29999, 204, false},
        GaugeCase{"OneHourAt102_5Percent", 18, 0, 19, 0, 61 * kMinute + 30000, 205, true},
        GaugeCase{"ThreeHoursTenJustBeforeEnd", 12, 0, 15, 10, 11685000 - 1, 204, false},
        GaugeCase{"ThreeHoursTenAtEnd", 12, 0, 15, 10, 11685000, 205, true},
        GaugeCase{"StartEqualsStopNeverEnds", 18, 0, 18, 0, 600 * kMinute, 0, false},
        GaugeCase{"StopBeforeStartUsesTheSpan", 19, 0, 18, 0, 61 * kMinute + 30000, 205, true},
        GaugeCase{"StopBeforeStartHalfWay", 19, 0, 18, 0, 30 * kMinute, 100, false},
        GaugeCase{"BeforeTheStartTimeShrinks", 18, 0, 19, 0, -30 * kMinute, 100, false},
        GaugeCase{"AtTheStartTime", 18, 0, 19, 0, 0, 0, false},
        GaugeCase{"LongBeforeTheStartTimeEnds", 18, 0, 19, 0, -62 * kMinute, 206, true}),
    [](const testing::TestParamInfo<GaugeCase>& info) { return std::string(info.param.name); });

// At the uint64_t limits the width is still the floored quotient, so (kMax-1)/kMax gives 199. A
// result too large for uint64_t comes back as kMax, and a zero span gives 0.
TEST(GaugeWidthTest, ExactWithoutOverflowForAnySpan) {
    EXPECT_EQ(GaugeWidth(kMax, kMax), 200u);
    EXPECT_EQ(GaugeWidth(kMax - 1, kMax), 199u);
    EXPECT_EQ(GaugeWidth(kMax / 2, kMax), 99u);
    EXPECT_EQ(GaugeWidth(kMax, kMax / 2), 400u);
    EXPECT_EQ(GaugeWidth(kMax / 200, 1), kMax / 200 * 200);
    EXPECT_EQ(GaugeWidth(kMax, 1), kMax);
    EXPECT_EQ(GaugeWidth(12345, 0), 0u);
    EXPECT_EQ(GaugeWidth(0, 0), 0u);
}

TEST(GaugeWidthTest, MatchesThePlainFormulaWhereItFits) {
    // Every product here stays inside 64 bits (400 days of ms times 200), so the plain formula can
    // serve as the reference.
    for (uint64_t total : {1ull, 7ull, 3600000ull, 86400000ull * 365})
        for (uint64_t elapsed : {0ull, 1ull, 6ull, 1799999ull, 3690000ull, 86400000ull * 400})
            EXPECT_EQ(GaugeWidth(elapsed, total), elapsed * 200 / total) << elapsed << "/" << total;
}

// KiB are shown up to 524288, then whole MiB with the rest dropped: 1049599 KiB is 1024 MiB plus
// 1023 KiB and still reads 1024 Mo.
TEST(SizeLabelTest, KoUpTo512MiBThenMo) {
    EXPECT_EQ(SizeLabel(0), "0 Ko");
    EXPECT_EQ(SizeLabel(524288), "524288 Ko");
    EXPECT_EQ(SizeLabel(524289), "512 Mo");
    EXPECT_EQ(SizeLabel(1048576), "1024 Mo");
    EXPECT_EQ(SizeLabel(1049599), "1024 Mo");
}

class TickSizeTest : public testing::Test {
protected:
    MonitorTickInput input;
    void SetUp() override {
        input.startTime = At(18, 0);
        input.stopTime = At(19, 0);
        input.hiddenOnce = true;
        input.lastGrowth = At(18, 10);
        input.lastSizeKB = 100;
        // 1023 bytes past 100 KiB still floors to the recorded 100 KiB, so the file counts as
        // unchanged.
        input.fileSizeBytes = 100 * 1024 + 1023;
    }
    // The offset is from the last growth, so ms is also the time without growth that the stall
    // check sees.
    MonitorTickDecision TickAfterGrowth(int64_t ms) {
        input.now = IncMilliSecond(input.lastGrowth, ms);
        return DecideMonitorTick(input);
    }
};

TEST_F(TickSizeTest, GrowthByWholeKiBSetsSizeAndLabel) {
    input.fileSizeBytes = 524289ull * 1024;
    MonitorTickDecision d = TickAfterGrowth(40000);
    ASSERT_TRUE(d.newSizeKB.has_value());
    EXPECT_EQ(*d.newSizeKB, 524289);
    EXPECT_EQ(d.sizeLabel, "512 Mo");
    EXPECT_FALSE(d.restartInput);
}

TEST_F(TickSizeTest, ShrinkingCountsAsAChange) {
    input.fileSizeBytes = 0;
    MonitorTickDecision d = TickAfterGrowth(40000);
    ASSERT_TRUE(d.newSizeKB.has_value());
    EXPECT_EQ(d.sizeLabel, "0 Ko");
}

TEST_F(TickSizeTest, SameKiBWithin25SecondsChangesNothing) {
    MonitorTickDecision d = TickAfterGrowth(25000);
    EXPECT_FALSE(d.newSizeKB.has_value());
    EXPECT_EQ(d.sizeLabel, "");
    EXPECT_FALSE(d.restartInput);
}

TEST_F(TickSizeTest, SameKiBForMoreThan25SecondsRestartsTheInput) {
    // One millisecond past 25 s without a new whole KiB is enough to ask for a restart.
    MonitorTickDecision d = TickAfterGrowth(25001);
    EXPECT_FALSE(d.newSizeKB.has_value());
    EXPECT_TRUE(d.restartInput);
}

TEST_F(TickSizeTest, MissingFileAfterStartUpIsAStall) {
    // Recorded and current size are both zero, so nothing changes and only the clock decides.
    input.lastSizeKB = 0;
    input.fileSizeBytes = 0;
    EXPECT_TRUE(TickAfterGrowth(30000).restartInput);
}

TEST_F(TickSizeTest, HidesOnlyUntilHiddenOnce) {
    EXPECT_FALSE(TickAfterGrowth(5000).hideWindow);
    input.hiddenOnce = false;
    EXPECT_TRUE(TickAfterGrowth(5000).hideWindow);
}

TEST_F(TickSizeTest, EndingTickStillReportsTheRest) {
    input.hiddenOnce = false;
    // Growth at 19:02 puts the tick 62 minutes into a one-hour span (width 206), so the recording
    // ends. The same tick still hides the window and labels the new 200 KiB.
    input.lastGrowth = At(19, 2);
    input.fileSizeBytes = 200 * 1024;
    MonitorTickDecision d = TickAfterGrowth(0);
    EXPECT_TRUE(d.terminate);
    EXPECT_TRUE(d.hideWindow);
    EXPECT_EQ(d.sizeLabel, "200 Ko");
}

TEST(StallTest, ComparesWholeMillisecondsEitherWay) {
    TDateTime t = At(18, 0);
    EXPECT_FALSE(IsStalled(t, IncMilliSecond(t, 25000)));
    EXPECT_TRUE(IsStalled(t, IncMilliSecond(t, 25001)));
    // The distance is taken either way, so a clock 25001 ms behind the last growth also stalls.
    EXPECT_TRUE(IsStalled(IncMilliSecond(t, 25001), t));
}

}  // namespace
