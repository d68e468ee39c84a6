// An answer as cpp-httplib writes it through the connection: a small one leaves in one send.
#include <gtest/gtest.h>

#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include "scheduler/web/ConnectionStream.h"

using namespace schedule::web;

namespace {

// cpp-httplib's answer to one request read from a stream.
class OneRequest : public httplib::Server {
public:
    bool Answer(httplib::Stream& stream) {
        bool closed = false;
        return process_request(stream, false, closed, nullptr);
    }
};

// On a socket that keeps each send a message of its own, one read shows what one send sent:
// the answer's head and its small body together, so that no part of it waits for the
// client's acknowledgement of another.
TEST(ConnectionStream, ASmallAnswerLeavesInOneSend) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair), 0);
    OneRequest server;
    server.Get("/", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("{\"small\": true}", "application/json");
    });
    std::string received = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
    {
        ConnectionStream stream(pair[0], received, std::chrono::seconds(5));
        ASSERT_TRUE(server.Answer(stream));
        ASSERT_TRUE(stream.Flush());
    }
    char answer[4096];
    const ssize_t got = recv(pair[1], answer, sizeof answer, MSG_DONTWAIT);
    ASSERT_GT(got, 0);
    const std::string first(answer, static_cast<size_t>(got));
    EXPECT_EQ(first.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << first;
    EXPECT_NE(first.find("\r\n\r\n{\"small\": true}"), std::string::npos) << first;
    close(pair[0]);
    close(pair[1]);
}

}  // namespace
