/*
 * Checks the daily refresh of channel lists and guides. LastRefreshTime finds the most recent
 * local refresh instant. RefreshDueSources imports every due source, channels before guides, and
 * records each attempt, success and error. NextSourceRefresh tells when something is next due,
 * with a retry delay after a failure. SourceRefreshThread runs a refresh on its own thread,
 * signals its end through a waitable descriptor, hands over its report once, and when destroyed
 * cuts off a download that hangs.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sstream>

#include "scheduler/store/ChannelStore.h"
#include "scheduler/store/ScheduleDatabase.h"
#include "scheduler/store/Settings.h"
#include "BuiltTexts.h"
#include "scheduler/runner/SourceRefresh.h"
#include "scheduler/runner/SourceRefreshThread.h"
#include "scheduler/store/SourceStore.h"
#include "tests/unit/scheduler/TestTimes.h"
#include "tests/unit/TemporaryFolder.h"

using namespace schedule;
using namespace std::chrono;

namespace {

TEST(SourceRefresh, TheLastRefreshTimeIsLocalAndCrossesMidnightAndDaylightSaving) {
    // Paris rules: UTC+1 in winter and UTC+2 in summer. 04:00 local is 03:00 UTC in December, and
    // 02:00 UTC in July and on the day of the March change.
    const ScopedTimeZone paris("CET-1CEST,M3.5.0,M10.5.0/3");
    struct Case {
        TimePoint now;
        int at;
        TimePoint last;
    } cases[] = {
        {Utc(2026, 12, 13, 3, 0), 4 * 60, Utc(2026, 12, 13, 3, 0)},
        {Utc(2026, 12, 13, 2, 59), 4 * 60, Utc(2026, 12, 12, 3, 0)},
        {Utc(2026, 7, 1, 12, 0), 4 * 60, Utc(2026, 7, 1, 2, 0)},
        {Utc(2026, 3, 29, 12, 0), 4 * 60, Utc(2026, 3, 29, 2, 0)},
        {Utc(2027, 1, 1, 0, 30), 23 * 60 + 30, Utc(2026, 12, 31, 22, 30)},
    };
    for (const Case& c : cases) EXPECT_EQ(LastRefreshTime(c.now, c.at), c.last) << ToUnix(c.now);
}

class Sources : public testing::Test {
protected:
    // With UTC the default 04:00 refresh is 04:00 in the expected times below.
    const ScopedTimeZone utc{"UTC0"};
    TemporaryFolder folder;
    SQLite::Database database = OpenScheduleDatabase(folder / "schedule.db");
    const TimePoint now = Utc(2026, 12, 13, 10, 0);

    std::string Refresh(TimePoint when) {
        std::ostringstream log;
        RefreshDueSources(database, when, EnglishTexts(), log);
        return log.str();
    }
};

TEST_F(Sources, EachIsImportedOnceADayAndAFailureIsKeptAndTriedAgain) {
    EXPECT_FALSE(NextSourceRefresh(database, now)) << "nothing is due without a source";
    const std::string list = folder.Write("list.m3u", "#EXTINF:-1 tvg-id=\"a.tv\",A\nhttp://127.0.0.1/a.ts\n");
    AddSource(database, source_kind::Guide, folder.Write("guide.xml", "<tv><channel id=\"a.tv\"/></tv>"));
    AddSource(database, source_kind::Channels, list);
    // Port 1 of the loopback refuses at once.
    const int64_t failing = AddSource(database, source_kind::Guide, "http://127.0.0.1:1/guide.xml.gz");
    // A source never refreshed is due at once.
    EXPECT_EQ(NextSourceRefresh(database, now), now);

    const std::string log = Refresh(now);
    // The channels source is refreshed before the guide source, although the guide was added
    // first, so that the list can then be linked to the guide's ids.
    EXPECT_LT(log.find("refreshed channels source #2"), log.find("refreshed guide source #1")) << log;
    EXPECT_NE(log.find("could not refresh guide source #3 (http://127.0.0.1:1/guide.xml.gz): cannot fetch"),
              std::string::npos)
        << log;
    EXPECT_EQ(ListChannels(database).at(0).GuideId, "a.tv") << "the list is linked to the guide";
    // Index 1 is the second guide source added, the failing one.
    const Source failed = ListSources(database, source_kind::Guide).at(1);
    EXPECT_EQ(failed.Id, failing);
    EXPECT_EQ(failed.LastAttempt, now);
    EXPECT_FALSE(failed.LastSuccess);
    EXPECT_NE(failed.LastError.find("the guide kept before is unchanged"), std::string::npos) << failed.LastError;

    EXPECT_EQ(NextSourceRefresh(database, now), now + kRetryAfterFailure);
    // Thirty minutes on, nothing is due: the two good sources wait for the next day, and the
    // failing one waits for its retry.
    EXPECT_EQ(Refresh(now + minutes(30)), "") << "nothing is due before the retry";
    RemoveSource(database, source_kind::Guide, failing);
    // With the failing source gone, the next refresh is the default 04:00 of the next day, as
    // today's 04:00 is already past.
    EXPECT_EQ(NextSourceRefresh(database, now), Utc(2026, 12, 14, 4, 0));
    WriteSetting(database, "guide-refresh-at", "23:15");
    EXPECT_EQ(NextSourceRefresh(database, now), Utc(2026, 12, 13, 23, 15));
    // At exactly the new refresh instant, that same instant is what is due.
    EXPECT_EQ(NextSourceRefresh(database, Utc(2026, 12, 13, 23, 15)), Utc(2026, 12, 13, 23, 15));
}

// A server on the loopback that takes connections and never answers them.
class SilentServer {
public:
    // The address has port 0, so the system picks a free port, which getsockname reads back.
    // Connections then sit in the listen queue without ever being accepted or answered.
    SilentServer() : socket_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(socket_, 4) != 0 ||
            getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("no loopback socket");
        port_ = ntohs(address.sin_port);
    }
    ~SilentServer() { close(socket_); }
    int Port() const { return port_; }

private:
    int socket_;
    int port_ = 0;
};

bool ReadableWithin(int descriptor, milliseconds wait) {
    pollfd watched{descriptor, POLLIN, 0};
    // poll returns 1 only when the descriptor is readable, and 0 when the wait runs out.
    return poll(&watched, 1, static_cast<int>(wait.count())) == 1;
}

TEST_F(Sources, ARefreshOnItsOwnThreadReportsWhenItHasEnded) {
    AddSource(database, source_kind::Guide, folder.Write("guide.xml", "<tv><channel id=\"a.tv\"/></tv>"));
    SourceRefreshThread refresh;
    EXPECT_FALSE(refresh.TakeReport()) << "none ran";
    refresh.Start(folder / "schedule.db", now, EnglishTexts());
    // The Done descriptor becomes readable when the refresh has ended. Thirty seconds is only an
    // upper bound.
    ASSERT_TRUE(ReadableWithin(refresh.Done().Waitable(), seconds(30)));
    const std::optional<std::string> report = refresh.TakeReport();
    ASSERT_TRUE(report);
    EXPECT_NE(report->find("refreshed guide source #1"), std::string::npos) << *report;
    EXPECT_FALSE(refresh.Busy());
    // The thread opens the database by path with its own connection, and its write is visible on
    // the test's connection.
    EXPECT_EQ(ListSources(database).at(0).LastAttempt, now);
}

TEST_F(Sources, ARefreshAskedToStopEndsItsDownloadAtOnceAndLeavesTheSourceForTheNextStart) {
    const SilentServer silent;
    // A 300 s fetch timeout means the 30 s bound below can only pass if stopping cuts the download
    // off.
    WriteSetting(database, "fetch-timeout", "300");
    AddSource(database, source_kind::Guide, "http://127.0.0.1:" + std::to_string(silent.Port()) + "/guide.xml");
    auto refresh = std::make_unique<SourceRefreshThread>();
    refresh->Start(folder / "schedule.db", now, EnglishTexts());
    EXPECT_FALSE(ReadableWithin(refresh->Done().Waitable(), milliseconds(500))) << "the server has not answered";
    EXPECT_TRUE(refresh->Busy());
    EXPECT_FALSE(refresh->TakeReport()) << "no report while it runs";
    const auto asked = steady_clock::now();
    // Destroying the thread object asks the refresh to stop and waits for it to end.
    refresh.reset();
    EXPECT_LT(steady_clock::now() - asked, seconds(30)) << "the download did not wait for its time-out";
    EXPECT_FALSE(ListSources(database).at(0).LastAttempt) << "a stopped refresh is no failure of its source";
    // The stopped attempt left no mark, so the source is still due now.
    EXPECT_EQ(NextSourceRefresh(database, now), now);
}

}  // namespace
