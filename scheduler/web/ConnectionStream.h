// One request's connection as cpp-httplib reads and writes it: first the bytes the
// connection front already read, then the socket, each wait bounded by a time-out.
#pragma once

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace schedule::web {

class ConnectionStream : public httplib::Stream {
public:
    // `received` is read first and keeps what the request did not read.
    ConnectionStream(int socket, std::string& received, std::chrono::milliseconds timeout)
        : socket_(socket), received_(received), timeout_(timeout) {}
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

    // Passes over what is left of the request up to `end` of the bytes received first, unread.
    void SkipTo(size_t end) { taken_ = std::max(taken_, std::min(end, received_.size())); }

private:
    bool Wait(short events) const;

    int socket_;
    std::string& received_;
    size_t taken_ = 0;  // of `received_`, read already
    std::chrono::milliseconds timeout_;
};

}  // namespace schedule::web
