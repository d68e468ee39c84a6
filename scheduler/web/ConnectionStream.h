// One request's connection as cpp-httplib reads and writes it: first the bytes the
// connection front already read, then the socket, each wait bounded by a time-out.
// Small writes are gathered and sent together (an answer's head with a small body in one
// send), and a wait for the client is said beforehand, so that the front can give the
// waiting worker's place to another.
#pragma once

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

namespace schedule::web {

class ConnectionStream : public httplib::Stream {
public:
    // Writes gathered up to this many bytes before they are sent.
    static constexpr size_t kGathered = 32 << 10;

    // `received` is read first and keeps what the request did not read. `waiting` is called
    // before the first wait for the client to send or take bytes.
    ConnectionStream(int socket, std::string& received, std::chrono::milliseconds timeout,
                     std::function<void()> waiting = [] {})
        : socket_(socket), received_(received), timeout_(timeout), waiting_(std::move(waiting)) {}
    ~ConnectionStream() override;
    ConnectionStream(const ConnectionStream&) = delete;
    ConnectionStream& operator=(const ConnectionStream&) = delete;

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return socket_; }

    // Sends what writes gathered; false when the client did not take it in time.
    bool Flush();

    // Passes over what is left of the request up to `end` of the bytes received first, unread.
    void SkipTo(size_t end) { taken_ = std::max(taken_, std::min(end, received_.size())); }

private:
    bool Wait(short events) const;
    ssize_t Send(const char* data, size_t size);

    int socket_;
    std::string& received_;
    size_t taken_ = 0;  // of `received_`, read already
    std::chrono::milliseconds timeout_;
    mutable std::function<void()> waiting_;  // emptied once called
    std::string gathered_;
};

}  // namespace schedule::web
