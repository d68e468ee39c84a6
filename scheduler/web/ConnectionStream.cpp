/*
 * Serves one request's connection to cpp-httplib. Reads take first from the shared `received`
 * string, with `taken_` marking how far they got, and only then from the socket. Writes gather in
 * `gathered_` until `kGathered` would be passed, and `Flush` or a larger write sends them. Every
 * socket wait goes through `Wait`, which calls the `waiting` callback at most once, and only when
 * it must really block. The destructor removes only the bytes that were read, so the next request
 * on the connection starts at what this one left.
 */
#include "scheduler/web/ConnectionStream.h"

#include "scheduler/web/ConnectionFront.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace schedule::web {

namespace {

// Polls one socket and retries when a signal interrupts. A hang-up or an error counts as ready, so
// the `recv` or `send` that follows reports the failure instead of waiting until the time-out.
bool Ready(int socket, short events, int timeoutMs) {
    pollfd polled{socket, events, 0};
    int ready;
    do {
        ready = poll(&polled, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (polled.revents & (events | POLLHUP | POLLERR));
}

}  // namespace

bool ConnectionStream::Wait(short events) const {
    // A poll with zero time-out comes first, so a socket that is already ready never calls
    // `waiting`.
    if (Ready(socket_, events, 0)) return true;
    // Said once: the worker waits for this client from now on.
    if (waiting_) std::exchange(waiting_, nullptr)();
    return Ready(socket_, events, static_cast<int>(timeout_.count()));
}

// Bytes the request did not read, such as a pipelined next request, stay in `received` for the
// next `Handler` call.
ConnectionStream::~ConnectionStream() { received_.erase(0, taken_); }

bool ConnectionStream::is_readable() const { return taken_ < received_.size() || Wait(POLLIN); }

bool ConnectionStream::is_writable() const { return Wait(POLLOUT); }

// Example: with 100 bytes received, `taken_` at 60 and `size` 64, it copies 40 and sets `taken_`
// to 100; the next call reads from the socket.
ssize_t ConnectionStream::read(char* ptr, size_t size) {
    if (taken_ < received_.size()) {
        const size_t taken = std::min(size, received_.size() - taken_);
        std::memcpy(ptr, received_.data() + taken_, taken);
        taken_ += taken;
        return static_cast<ssize_t>(taken);
    }
    // What was written goes first: a client told to go on (100 Continue) sends only then.
    if (!Flush() || !Wait(POLLIN)) return -1;
    ssize_t got;
    do {
        got = recv(socket_, ptr, size, 0);
    } while (got < 0 && errno == EINTR);
    return got;
}

// Example: with 30 KiB gathered, a 4 KiB write would pass 32 KiB, so the 30 KiB go out first and
// the 4 KiB are sent directly; that `send` may report fewer bytes.
ssize_t ConnectionStream::write(const char* ptr, size_t size) {
    if (gathered_.size() + size <= kGathered) {
        gathered_.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    if (!Flush()) return -1;
    return Send(ptr, size);
}

// `gathered_` is cleared only once everything has gone out; after a failure it keeps all of it.
bool ConnectionStream::Flush() {
    size_t sent = 0;
    while (sent < gathered_.size()) {
        const ssize_t got = Send(gathered_.data() + sent, gathered_.size() - sent);
        if (got <= 0) return false;
        sent += static_cast<size_t>(got);
    }
    gathered_.clear();
    return true;
}

ssize_t ConnectionStream::Send(const char* data, size_t size) {
    // Answers -1 when the client takes nothing within the time-out. `MSG_NOSIGNAL` keeps a closed
    // peer from raising `SIGPIPE`.
    if (!Wait(POLLOUT)) return -1;
    ssize_t sent;
    do {
        sent = send(socket_, data, size, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent;
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // When the call fails, `ip` and `port` are left as the caller passed them.
    if (getpeername(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) ip = IpAndPortOf(address, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) ip = IpAndPortOf(address, port);
}

}  // namespace schedule::web
