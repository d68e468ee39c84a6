// The connection front on a port of its own, with a handler that answers "ok".
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "scheduler/web/ConnectionFront.h"
#include "scheduler/web/ConnectionStream.h"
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
    static bool AnswerOk(int socket, std::string& received, std::function<void()>) {
        received.clear();
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
        EXPECT_EQ(send(socket, answer.data(), answer.size(), MSG_NOSIGNAL), static_cast<ssize_t>(answer.size()));
        return false;  // one request a connection
    }

    void Start(ConnectionFront::Limits limits, ConnectionFront::Handler handler = AnswerOk) {
        front = std::make_unique<ConnectionFront>(limits, std::move(handler));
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

// Clients that ask for large answers and never read them hold no worker: another client
// is answered at once, not after the time-out of a worker's wait.
TEST_F(ConnectionFrontTest, ClientsThatNeverTakeTheirAnswersHoldNoWorker) {
    ConnectionFront::Limits limits;
    limits.Workers = 2;
    Start(limits, [](int socket, std::string& received, std::function<void()> waiting) {
        const bool large = received.find("/large") != std::string::npos;
        ConnectionStream stream(socket, received, std::chrono::seconds(5), std::move(waiting));
        stream.SkipTo(received.size());
        const std::string piece(64 << 10, 'x');
        const size_t pieces = large ? 1024 : 0;  // 64 MiB: beyond any socket's buffers
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(pieces * piece.size() + 2) + "\r\n\r\n";
        bool sent = stream.write(head.data(), head.size()) > 0;
        for (size_t i = 0; sent && i < pieces; ++i) sent = stream.write(piece.data(), piece.size()) > 0;
        sent = sent && stream.write("ok", 2) > 0 && stream.Flush();
        return false;
    });
    std::vector<int> neverReading;
    for (int i = 0; i < 6; ++i) neverReading.push_back(Connected("GET /large HTTP/1.1\r\nHost: x\r\n\r\n"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // every worker is writing by now

    const int other = Connected("GET /small HTTP/1.1\r\nHost: x\r\n\r\n");
    // Well below the 5 s a worker waits for a client that takes nothing.
    timeval wait{2, 0};
    setsockopt(other, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    EXPECT_EQ(StatusLine(other), "HTTP/1.1 200 OK");
    for (const int fd : neverReading) close(fd);
}

// Each write of an answer goes out at once: no request on a kept-alive connection waits
// for the client to acknowledge the answer before (Nagle's algorithm).
TEST_F(ConnectionFrontTest, AnAcceptedConnectionSendsWithoutDelay) {
    std::atomic<int> noDelay{-1};
    Start(ConnectionFront::Limits{}, [&](int socket, std::string& received, std::function<void()> waiting) {
        int value = 0;
        socklen_t length = sizeof value;
        EXPECT_EQ(getsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &value, &length), 0);
        noDelay = value;
        return AnswerOk(socket, received, std::move(waiting));
    });
    EXPECT_EQ(StatusLine(Connected("GET / HTTP/1.1\r\nHost: x\r\n\r\n")), "HTTP/1.1 200 OK");
    EXPECT_EQ(noDelay, 1);
}

}  // namespace
