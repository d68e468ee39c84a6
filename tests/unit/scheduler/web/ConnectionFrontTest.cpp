// The connection front on a port of its own, with a handler that answers "ok".
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "scheduler/web/ConnectionFront.h"
#include "tests/unit/scheduler/web/RawConnection.h"

using namespace schedule::web;

namespace {

TEST(ConnectionFront, ARequestIsCompleteWithItsHeadAndASmallBodyOfALengthSaid) {
    struct Case {
        std::string received;
        size_t end;
        bool wholeBody;
    };
    const std::string head = "POST /api/login HTTP/1.1\r\nHost: x\r\n";
    const Case cases[] = {
        {"GET / HTTP/1.1\r\nHost: x\r\n", 0, false},                       // head not finished
        {"GET / HTTP/1.1\r\nHost: x\r\n\r\nGET", 27, true},                // the next request left
        {"GET / HTTP/1.1\nHost: x\n\n", 24, true},                         // bare line ends
        {head + "Content-Length: 4\r\n\r\nab", 0, false},                  // the small body not all there
        {head + "content-length:4\r\n\r\nabcd", 59, true},                 // any case, no space
        {head + "Content-Length: 5000\r\n\r\nab", 59, false},              // larger: the handler's
        {head + "Transfer-Encoding: chunked\r\n\r\n4\r\n", 65, false},     // of a length not said
        {head + "Content-Length: 99999999999999999999999\r\n\r\n", 78, false},  // unreadable length
        {head + "Content-Length: 4\r\nExpect: 100-continue\r\n\r\n", 78, false},  // sent once asked for
    };
    for (const Case& c : cases) {
        const auto extent = ConnectionFront::CompleteRequest(c.received, 4096);
        EXPECT_EQ(extent.End, c.end) << c.received;
        EXPECT_EQ(extent.WholeBody, c.wholeBody) << c.received;
    }
}

class ConnectionFrontTest : public testing::Test {
protected:
    void Start(ConnectionFront::Limits limits) {
        front = std::make_unique<ConnectionFront>(limits, [](int socket, std::string& received) {
            received.clear();
            const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
            EXPECT_EQ(send(socket, answer.data(), answer.size(), MSG_NOSIGNAL), static_cast<ssize_t>(answer.size()));
            return false;  // one request a connection
        });
        port = front->Bind("127.0.0.1", 0);
        ASSERT_GT(port, 0);
        serving = std::thread([this] { front->Serve(); });
    }

    void TearDown() override {
        if (!front) return;
        front->Stop();
        serving.join();
    }

    int Connected(const std::string& sent) const {
        const int fd = RawConnection(port);
        EXPECT_EQ(send(fd, sent.data(), sent.size(), 0), static_cast<ssize_t>(sent.size()));
        return fd;
    }

    // The status line the connection got, then closed.
    static std::string StatusLine(int fd) {
        char answer[128] = {};
        const ssize_t got = recv(fd, answer, sizeof answer - 1, 0);
        close(fd);
        const std::string text(answer, got > 0 ? static_cast<size_t>(got) : 0);
        return text.substr(0, text.find("\r\n"));
    }

    std::unique_ptr<ConnectionFront> front;
    std::thread serving;
    int port = 0;
};

TEST_F(ConnectionFrontTest, TheOldestStalledConnectionOfAnAddressGivesWayToANewOne) {
    ConnectionFront::Limits limits;
    limits.MostWaitingPerAddress = 2;
    Start(limits);
    const int oldest = Connected("GET / HTTP/1.1\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int older = Connected("GET / HTTP/1.1\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int owner = Connected("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(StatusLine(owner), "HTTP/1.1 200 OK");
    EXPECT_EQ(StatusLine(oldest), "HTTP/1.1 503 Service Unavailable");
    close(older);
}

TEST_F(ConnectionFrontTest, AHeadTooLargeOrTooSlowIsRefusedAndTheConnectionEnds) {
    ConnectionFront::Limits limits;
    limits.HeadBytes = 1024;
    limits.HeadTime = std::chrono::milliseconds(300);
    Start(limits);
    EXPECT_EQ(StatusLine(Connected("GET / HTTP/1.1\r\nX: " + std::string(2000, 'x'))),
              "HTTP/1.1 431 Request Header Fields Too Large");
    EXPECT_EQ(StatusLine(Connected("GET / HTTP/1.1\r\n")), "HTTP/1.1 408 Request Timeout");
}

}  // namespace
