// The console recording's time: its progress and its end on a monotonic clock,
// and an end moved while it runs. The clocks are the test's, to be stepped.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "VLCRecordingEngine.h"
#include "recorder/console/ConsoleRecording.h"
#include "vcl/Forms.h"

namespace {

using std::chrono::seconds;

vcl::TDateTime At(uint16_t hour, uint16_t minute, uint16_t second = 0) {
    return vcl::EncodeDateTime({2026, 10, 25, hour, minute, second, 0});
}

class ConsoleRecordingTest : public testing::Test {
protected:
    // A recording of three minutes, from 09:54 to 09:57, set up at 09:54.
    ConsoleRecordingTest() {
        order_.StartTime = At(9, 54);
        order_.StopTime = At(9, 57);
        order_.FileName = "/nonexistent/velmora-console-recording.ts";
        wall_ = At(9, 54);
    }
    RecordingClocks Clocks() {
        return {[this] { return wall_; }, [this] { return steady_; }};
    }
    // The monotonic clock moves on by `elapsed` and the wall clock with it, plus `step`.
    void Pass(seconds elapsed, seconds step = seconds(0)) {
        steady_ += elapsed;
        wall_ = vcl::IncMilliSecond(wall_, std::chrono::duration_cast<std::chrono::milliseconds>(elapsed + step).count());
    }

    vcl::TApplication application_;
    vlc_test::RecordingEngine engine_;
    RecordingOrder order_;
    vcl::TDateTime wall_ = 0;
    std::chrono::steady_clock::time_point steady_{seconds(1000)};
    std::ostringstream out_;
};

// NTP setting the clock back an hour, daylight saving ending, a clock two hours ahead put right.
TEST_F(ConsoleRecordingTest, AWallClockSteppedBackOrForwardNeitherCutsNorStretchesTheRecording) {
    for (const seconds step : {seconds(-3600), seconds(3600), seconds(7200), seconds(-180), seconds(0)}) {
        steady_ = std::chrono::steady_clock::time_point(seconds(1000));
        wall_ = At(9, 54);
        ConsoleRecording recording(order_, {}, engine_.Binding(), out_, false, Clocks());
        Pass(seconds(20), step);
        recording.Tick();
        EXPECT_FALSE(recording.Ended()) << step.count();
        // The end comes after 102.5 % of the three minutes, at the first tick past it.
        Pass(seconds(160));
        recording.Tick();
        EXPECT_FALSE(recording.Ended()) << step.count();
        Pass(seconds(5));
        recording.Tick();
        EXPECT_TRUE(recording.Ended()) << step.count();
    }
}

TEST_F(ConsoleRecordingTest, TheProgressIsMeasuredOnTheMonotonicClock) {
    ConsoleRecording recording(order_, {}, engine_.Binding(), out_, false, Clocks());
    Pass(seconds(90), seconds(-3600));
    recording.Tick();
    EXPECT_NE(out_.str().find(" 50 % "), std::string::npos) << out_.str();
}

TEST_F(ConsoleRecordingTest, AMovedStopCountsFromNowAndIsPrinted) {
    ConsoleRecording recording(order_, {}, engine_.Binding(), out_, false, Clocks());
    Pass(seconds(60));
    recording.MoveStop(600);
    EXPECT_NE(out_.str().find("Nouvelle fin : 2026-10-25 10:05:00 (dans 600 s)\n"), std::string::npos) << out_.str();
    // From 09:54 to 10:05, eleven minutes: the end comes past 102.5 % of them, 676.5 s after the start.
    Pass(seconds(600));
    recording.Tick();
    EXPECT_FALSE(recording.Ended());
    Pass(seconds(20));
    recording.Tick();
    EXPECT_TRUE(recording.Ended());
}

TEST_F(ConsoleRecordingTest, AStopMovedToNowOrBeforeEndsTheRecordingAtOnce) {
    for (const int64_t seconds : {0, -30}) {
        ConsoleRecording recording(order_, {}, engine_.Binding(), out_, false, Clocks());
        recording.MoveStop(seconds);
        EXPECT_TRUE(recording.Ended()) << seconds;
    }
    EXPECT_NE(out_.str().find("(dans 0 s)"), std::string::npos);
}

TEST_F(ConsoleRecordingTest, AMovedStopIsPrintedOnTheWallClockAsItReadsNow) {
    ConsoleRecording recording(order_, {}, engine_.Binding(), out_, false, Clocks());
    Pass(seconds(60), seconds(-3600));
    recording.MoveStop(120);
    EXPECT_NE(out_.str().find("Nouvelle fin : 2026-10-25 08:57:00 (dans 120 s)"), std::string::npos) << out_.str();
    // In the recording's own time the stop is 09:57 still: two minutes from now.
    Pass(seconds(120));
    recording.Tick();
    EXPECT_FALSE(recording.Ended());
    Pass(seconds(5));
    recording.Tick();
    EXPECT_TRUE(recording.Ended());
}

TEST_F(ConsoleRecordingTest, AFailedWriteEndsTheRecordingAndIsInItsResult) {
    ConsoleRecording recording(order_, {}, engine_.Binding(), out_, false, Clocks());
    EXPECT_FALSE(recording.WriteFailed());
    recording.EndForWriteFailure("No space left on device");
    EXPECT_TRUE(recording.Ended());
    EXPECT_EQ(recording.Result().WriteFailure, "No space left on device");
}

}  // namespace
