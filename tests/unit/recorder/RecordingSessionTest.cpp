/*
 * Checks RecordingSession, which keeps a RecordingOrder, its option lines and its set-up moment,
 * and turns each Tick(now) into gauge, end, label and restart results. Each test owns a temporary
 * file named after itself, removed before and after, and grows it by appending bytes. No recorder
 * is attached, so ticks and restarts are judged only from the file and the clock.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "recorder/RecordingSession.h"
#include "vcl/rtl/SysUtils.h"

namespace {

using vcl::IncMilliSecond;
using vcl::TDateTime;

TDateTime At(uint16_t hour, uint16_t minute) { return vcl::EncodeDateTime({2007, 12, 25, hour, minute, 0, 0}); }

// A one-hour recording from 18:00 into a file of the test's own, with no recorder.
class RecordingSessionTest : public testing::Test {
protected:
    RecordingSessionTest() {
        file_ = std::filesystem::temp_directory_path() /
                ("velmora-session-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove(file_);
        order_.StartTime = At(18, 0);
        order_.StopTime = At(19, 0);
        order_.FileName = file_.string();
    }
    ~RecordingSessionTest() override { std::filesystem::remove(file_); }

    // Appends, so successive calls add up.
    void Grow(size_t bytes) { std::ofstream(file_, std::ios::binary | std::ios::app) << std::string(bytes, 'x'); }

    std::filesystem::path file_;
    RecordingOrder order_;
};

TEST_F(RecordingSessionTest, TheStopMessageGivesTheNewStopTime) {
    RecordingSession session(order_, {}, At(18, 0));
    // The message packs yyyymm and ddhhmm: 200802 and 292359 give 2008-02-29 23:59:00.
    session.SetStopFromMessage(2008 * 100 + 2, 29 * 10000 + 23 * 100 + 59);
    const vcl::DateTimeParts stop = vcl::DecodeDateTime(session.Order().StopTime);
    EXPECT_EQ(stop.Year, 2008);
    EXPECT_EQ(stop.Month, 2);
    EXPECT_EQ(stop.Day, 29);
    EXPECT_EQ(stop.Hour, 23);
    EXPECT_EQ(stop.Minute, 59);
    EXPECT_EQ(stop.Second, 0);
}

TEST_F(RecordingSessionTest, AStopMessageForADateThatDoesNotExistChangesNothing) {
    RecordingSession session(order_, {}, At(18, 0));
    // 30 February and month 13 both raise, and the stop time stays at 19:00.
    EXPECT_THROW(session.SetStopFromMessage(2007 * 100 + 2, 30 * 10000 + 1200), vcl::EConvertError);
    EXPECT_THROW(session.SetStopFromMessage(2007 * 100 + 13, 1 * 10000), vcl::EConvertError);
    EXPECT_EQ(session.Order().StopTime, At(19, 0));
}

TEST_F(RecordingSessionTest, TheGaugeFollowsTheNewStopTime) {
    RecordingSession session(order_, {}, At(18, 0));
    EXPECT_EQ(session.Tick(At(18, 30)).gaugeWidth, 100u);
    // A stop at 18:20 makes the span 20 minutes, so 30 minutes in gives 30*200/20 = 300, past the
    // end.
    session.SetStopFromMessage(2007 * 100 + 12, 25 * 10000 + 18 * 100 + 20);
    const SessionTick tick = session.Tick(At(18, 30));
    EXPECT_EQ(tick.gaugeWidth, 300u);
    EXPECT_TRUE(tick.ended);
}

TEST_F(RecordingSessionTest, OnlyTheFirstTickIsTheFirst) {
    RecordingSession session(order_, {}, At(18, 0));
    EXPECT_TRUE(session.Tick(At(18, 1)).first);
    EXPECT_FALSE(session.Tick(At(18, 2)).first);
}

TEST_F(RecordingSessionTest, GrowthIsShownAndAStallRestartsTheInput) {
    RecordingSession session(order_, {"sout=#std{}"}, At(18, 0));
    Grow(2048);
    SessionTick tick = session.Tick(IncMilliSecond(At(18, 0), 5000));
    EXPECT_EQ(tick.sizeLabel, "2 Ko");
    EXPECT_FALSE(tick.restart);

    // Growth counts from the tick that saw it: up to 25 s without a whole KiB more is no stall.
    tick = session.Tick(IncMilliSecond(At(18, 0), 29000));
    EXPECT_FALSE(tick.sizeLabel);
    EXPECT_FALSE(tick.restart);
    // 31 s is 26 s after the growth seen at 5 s, past the 25 s limit.
    tick = session.Tick(IncMilliSecond(At(18, 0), 31000));
    EXPECT_TRUE(tick.restart);
    EXPECT_EQ(session.Restarts(), 1);

    // The restart counts as growth.
    EXPECT_FALSE(session.Tick(IncMilliSecond(At(18, 0), 55000)).restart);
    EXPECT_TRUE(session.Tick(IncMilliSecond(At(18, 0), 57000)).restart);
    EXPECT_EQ(session.Restarts(), 2);

    // Without a recorder there is nothing to play again.
    EXPECT_FALSE(session.Recording());
    session.Restart();
    session.Stop();
}

TEST_F(RecordingSessionTest, TheSetUpMomentCountsAsTheLastGrowth) {
    RecordingSession session(order_, {}, At(18, 0));
    // With no growth yet, the 25 s count starts at the construction moment, 18:00.
    EXPECT_FALSE(session.Tick(IncMilliSecond(At(18, 0), 24000)).restart);
    EXPECT_TRUE(session.Tick(IncMilliSecond(At(18, 0), 26000)).restart);
}

}  // namespace
