/*
 * Tests the login throttle's two holds. Per address, failures beyond a few free ones start a wait
 * that doubles with each further failure up to a longest, and a right password clears it. Across
 * all addresses, Admit allows only so many tries in a sliding minute. Every call takes its time
 * from the caller, as an offset from a fixed origin, so each wait is exact and nothing sleeps. A
 * table of bounded size forgets the oldest failure when a new address needs room.
 */
#include <gtest/gtest.h>

#include "scheduler/web/LoginThrottle.h"

using namespace schedule::web;
using namespace std::chrono_literals;

namespace {
// A default time_point is the clock's epoch, the origin that every time below is an offset from.
const LoginThrottle::Clock::time_point t0{};
}

TEST(LoginThrottle, WrongPasswordsBeyondTheFreeOnesMakeTheAddressWaitLongerEachTime) {
    LoginThrottle throttle;
    for (int i = 0; i < 4; ++i) throttle.Failed("10.0.0.1", t0);
    // Four failures are free. The fifth starts the first wait of 30 s.
    EXPECT_EQ(throttle.WaitFor("10.0.0.1", t0), 0s);
    throttle.Failed("10.0.0.1", t0);
    EXPECT_EQ(throttle.WaitFor("10.0.0.1", t0), 30s);
    // 1 ms past 29 s leaves 999 ms, given as 1 s, so a wait is rounded up to whole seconds.
    EXPECT_EQ(throttle.WaitFor("10.0.0.1", t0 + 29s + 1ms), 1s);
    EXPECT_EQ(throttle.WaitFor("10.0.0.1", t0 + 30s), 0s);
    throttle.Failed("10.0.0.1", t0 + 30s);
    // The sixth failure doubles the wait to 60 s, counted from its own time.
    EXPECT_EQ(throttle.WaitFor("10.0.0.1", t0 + 30s), 60s);
    EXPECT_EQ(throttle.WaitFor("10.0.0.2", t0 + 30s), 0s) << "another address is not held back";
}

TEST(LoginThrottle, TheWaitStopsGrowingAtItsLongest) {
    LoginThrottle throttle;
    auto now = t0;
    for (int i = 0; i < 200; ++i) {
        throttle.Failed("10.0.0.1", now);
        // Each failure comes just as the previous wait ends, so the wait doubles 30, 60, 120 s…
        // and after 200 rounds it has long reached its longest.
        now += throttle.WaitFor("10.0.0.1", now);
    }
    EXPECT_EQ(throttle.WaitFor("10.0.0.1", now - 1s), 1s);
    throttle.Failed("10.0.0.1", now);
    EXPECT_EQ(throttle.WaitFor("10.0.0.1", now), 3600s);
}

TEST(LoginThrottle, ARightPasswordClearsTheAddressesFailures) {
    LoginThrottle throttle;
    for (int i = 0; i < 4; ++i) throttle.Failed("10.0.0.1", t0);
    throttle.Succeeded("10.0.0.1");
    throttle.Failed("10.0.0.1", t0);
    EXPECT_EQ(throttle.WaitFor("10.0.0.1", t0), 0s);
}

TEST(LoginThrottle, ManyAddressesHoldBoundedMemoryAndTheHeldBackStayHeldBack) {
    LoginThrottle::Limits limits;
    limits.MostAddresses = 3;
    LoginThrottle throttle(limits);
    for (int i = 0; i < 5; ++i) throttle.Failed("guesser", t0 + 10s);
    throttle.Failed("old", t0);
    throttle.Failed("older", t0 - 1s);
    // The table holds guesser, old and older. Older's failure at t0 - 1s is the oldest, so it is
    // the one dropped.
    throttle.Failed("new", t0 + 20s);  // full: the oldest failure makes room
    for (int i = 0; i < 4; ++i) throttle.Failed("older", t0 + 30s);
    // Its four fresh failures are all within the free ones.
    EXPECT_EQ(throttle.WaitFor("older", t0 + 30s), 0s) << "its old failures were forgotten to make room";
    EXPECT_GT(throttle.WaitFor("guesser", t0 + 30s), 0s);
}

TEST(LoginThrottle, ManyAddressesTogetherGetOnlyAFewDozenTriesAMinute) {
    LoginThrottle throttle;
    int admitted = 0;
    for (int i = 0; i < 100; ++i)
        if (throttle.Admit("10.0.1." + std::to_string(i), t0 + std::chrono::milliseconds(i)) == 0s) ++admitted;
    // The 100 tries fall within 100 ms, and only the first 30 are admitted.
    EXPECT_EQ(admitted, 30);
    // The first try, at t0, leaves the minute at t0 + 60s, so at t0 + 30s the wait is 30 s.
    EXPECT_EQ(throttle.Admit("10.0.2.1", t0 + 30s), 30s) << "the next try waits for the oldest to leave the minute";
    EXPECT_EQ(throttle.Admit("10.0.2.1", t0 + 60s), 0s);
}

TEST(LoginThrottle, AnAddressHeldBackIsNotAdmittedNorCounted) {
    LoginThrottle::Limits limits;
    limits.MostTriesPerMinute = 1;
    LoginThrottle throttle(limits);
    for (int i = 0; i < 5; ++i) throttle.Failed("guesser", t0);
    EXPECT_EQ(throttle.Admit("guesser", t0), 30s);
    // Its five failures put the guesser in its 30 s wait, so Admit refuses it without counting it.
    // The owner still gets the minute's only try.
    EXPECT_EQ(throttle.Admit("owner", t0), 0s) << "the refused guesses took no try from the minute";
}
