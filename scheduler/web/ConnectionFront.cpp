/*
 * Serves HTTP connections with one thread that accepts them and reads each request's head, and a
 * pool of workers that answer. Only Serve's thread (and the destructor) touch waiting_, the
 * connections still sending a head or idle between requests. A whole request goes through HandOver
 * into ready_, a worker's Work runs the handler on it, and a connection kept open comes back
 * through returned_ and the eventfd wake_ to wait again. ready_, returned_, workers_,
 * waitingOnClients_, stopping_, idle_ and answering_ are shared under mutex_. Bind comes before
 * Serve, which blocks until Stop is called from another thread.
 */
#include "scheduler/web/ConnectionFront.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace schedule::web {

namespace {

// Header names compare without regard to ASCII case, so "content-length" matches.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// wake_ is non-blocking: EAGAIN means its counter is full, so a wake-up is already pending and
// nothing is lost.
void Signal(int eventFd) {
    const uint64_t one = 1;
    if (write(eventFd, &one, sizeof one) != sizeof one && errno != EAGAIN)
        throw std::system_error(errno, std::generic_category(), "cannot wake the page's connection thread");
}

}  // namespace

// Any family other than AF_INET6 is read as IPv4.
std::string IpAndPortOf(const sockaddr_storage& address, int& port) {
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    } else {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    }
    return text;
}

// Nagle's delay is turned off, so a short answer goes out without waiting for more bytes.
void PrepareAccepted(int socket) {
    const int yes = 1;
    if (setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot set TCP_NODELAY on a page connection");
}

// End stays 0 while the head is incomplete or a small body is still arriving; otherwise End covers
// the head, plus the body when the flag is true. Example: a 40-byte head with Content-Length: 5
// gives {} at 43 bytes received and End 45 at 45 bytes.
ConnectionFront::RequestExtent ConnectionFront::CompleteRequest(const std::string& received, size_t smallBody) {
    size_t headEnd = received.find("\r\n\r\n");
    // A head ended by a bare blank line ("\n\n") is accepted too.
    if (headEnd != std::string::npos) {
        headEnd += 4;
    } else if ((headEnd = received.find("\n\n")) != std::string::npos) {
        headEnd += 2;
    } else {
        return {};
    }
    std::string_view head(received.data(), headEnd);
    bool lengthGiven = false, lengthSaid = false, chunked = false, waitsToSend = false;
    uint64_t length = 0;
    // Header lines start after the request line; a line with no colon is passed over.
    for (size_t start = head.find('\n') + 1; start < head.size();) {
        const size_t end = std::min(head.find('\n', start), head.size());
        std::string_view line = head.substr(start, end - start);
        start = end + 1;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.remove_suffix(1);
        if (SameName(line.substr(0, colon), "Transfer-Encoding")) chunked = true;
        if (SameName(line.substr(0, colon), "Expect")) waitsToSend = true;  // 100-continue: its body comes later
        if (SameName(line.substr(0, colon), "Content-Length")) {
            lengthGiven = true;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
            // Only a value that is all digits and fits uint64 counts as said: "5 " is 5 once
            // trimmed, while "5x" and "-1" are not said.
            lengthSaid = error == std::errc() && end == value.data() + value.size();
        }
    }
    // A body beyond the small one, or of a length not said, is the handler's to refuse or read.
    if (chunked || waitsToSend || (lengthGiven && !lengthSaid) || length > smallBody) return {headEnd, false};
    // With no Content-Length and no chunking, the request has no body.
    if (!lengthGiven) return {headEnd, true};
    // Too few bytes for the small body yet: wait for more.
    if (received.size() < headEnd + length) return {};
    return {headEnd + static_cast<size_t>(length), true};
}

ConnectionFront::ConnectionFront(Limits limits, Handler handler) : limits_(limits), handler_(std::move(handler)) {
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

// Stop first, so every worker leaves its wait; then any worker left in workers_ is joined and
// every socket still held is closed.
ConnectionFront::~ConnectionFront() {
    Stop();
    for (std::thread& worker : workers_)
        if (worker.joinable()) worker.join();
    for (const auto& [socket, connection] : waiting_) close(socket);
    for (const Connection& connection : ready_) close(connection.Socket);
    for (const Connection& connection : returned_) close(connection.Socket);
    if (listening_ >= 0) close(listening_);
    close(wake_);
}

// Binds the first address getaddrinfo gives that can be bound and listened on, and answers the
// port actually bound (the system's choice when port is 0), or -1.
int ConnectionFront::Bind(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
    for (addrinfo* candidate = found; candidate && listening_ < 0; candidate = candidate->ai_next) {
        const int fd = socket(candidate->ai_family, candidate->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        const int yes = 1;
        // SO_REUSEADDR lets a restarted server bind the port while old connections linger in
        // TIME_WAIT.
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (bind(fd, candidate->ai_addr, candidate->ai_addrlen) == 0 && listen(fd, SOMAXCONN) == 0)
            listening_ = fd;
        else
            close(fd);
    }
    freeaddrinfo(found);
    if (listening_ < 0) return -1;
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    getsockname(listening_, reinterpret_cast<sockaddr*>(&bound), &length);
    int boundPort = 0;
    IpAndPortOf(bound, boundPort);
    return boundPort;
}

void ConnectionFront::Serve() {
    {
        const std::lock_guard lock(mutex_);
        // Workers start under mutex_, since WaitingOnClient may add to workers_ from a worker's
        // thread.
        for (int i = 0; i < limits_.Workers; ++i) workers_.emplace_back([this] { Work(); });
    }
    std::vector<pollfd> polled;
    for (;;) {
        {
            const std::lock_guard lock(mutex_);
            if (stopping_) break;
        }
        const Clock::time_point now = Clock::now();
        // A connection past its deadline, whether slow with its head or idle too long, gets 408
        // and is closed.
        for (auto it = waiting_.begin(); it != waiting_.end();) {
            if (it->second.Deadline > now) {
                ++it;
                continue;
            }
            CloseWith(it->first, "HTTP/1.1 408 Request Timeout");
            it = waiting_.erase(it);
        }
        // The poll wakes at the nearest deadline, at most one second away.
        auto nearest = now + std::chrono::seconds(1);
        polled.assign({{listening_, POLLIN, 0}, {wake_, POLLIN, 0}});
        for (const auto& [socket, connection] : waiting_) {
            polled.push_back({socket, POLLIN, 0});
            nearest = std::min(nearest, connection.Deadline);
        }
        // Rounded up: a deadline 2.3 ms away waits 3 ms rather than 2, so the poll does not return
        // just before it and spin.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nearest - now);
        if (poll(polled.data(), polled.size(), static_cast<int>(std::max<int64_t>(wait.count(), 0))) < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "poll");
        }
        for (size_t i = 2; i < polled.size(); ++i) {
            if (polled[i].revents == 0) continue;
            const auto found = waiting_.find(polled[i].fd);
            if (found != waiting_.end()) ReadFrom(found->second);
        }
        // Waiting sockets are read before returned and new connections join waiting_, since polled
        // describes waiting_ as it was at the poll.
        if (polled[1].revents) TakeReturned();
        if (polled[0].revents) Accept();
    }
    readyChanged_.notify_all();
    std::vector<std::thread> workers;
    {
        const std::lock_guard lock(mutex_);  // no worker is added once stopping
        workers.swap(workers_);
    }
    // Joined without the lock: each worker must take mutex_ to leave Work.
    for (std::thread& worker : workers) worker.join();
}

// Any thread may call it, more than once; only the first call acts.
void ConnectionFront::Stop() {
    {
        const std::lock_guard lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
        // A worker waiting for its client ends now rather than at its time-out.
        for (const auto& [socket, since] : waitingOnClients_) shutdown(socket, SHUT_RDWR);
    }
    readyChanged_.notify_all();
    // The eventfd wakes Serve's poll, which then sees stopping_.
    Signal(wake_);
}

void ConnectionFront::Accept() {
    for (;;) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        const int socket =
            accept4(listening_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0) {
            // Out of descriptors: the oldest still sending its head makes room for the next try.
            if ((errno == EMFILE || errno == ENFILE) && !waiting_.empty()) {
                DropOldestWaiting(nullptr);
                continue;
            }
            // Any other failure, EAGAIN included, ends this round; the next poll tries again.
            return;
        }
        PrepareAccepted(socket);
        int peerPort = 0;
        const std::string address = IpAndPortOf(peer, peerPort);
        const auto fromAddress = std::count_if(waiting_.begin(), waiting_.end(),
                                               [&](const auto& entry) { return entry.second.Address == address; });
        // The per-address cap comes first, so a client at its cap loses its own oldest connection
        // rather than another client's.
        if (static_cast<size_t>(fromAddress) >= limits_.MostWaitingPerAddress) DropOldestWaiting(&address);
        if (waiting_.size() >= limits_.MostWaiting) DropOldestWaiting(nullptr);
        const Clock::time_point now = Clock::now();
        waiting_[socket] = Connection{socket, address, {}, now, now + limits_.HeadTime};
    }
}

void ConnectionFront::ReadFrom(Connection& connection) {
    const size_t most = limits_.HeadBytes + limits_.SmallBody;
    char buffer[4096];
    for (;;) {
        // Example: with HeadBytes 8192 and SmallBody 65536, at most 73728 bytes are kept; once
        // full, reading stops and the rest stays in the socket.
        const size_t room = std::min(sizeof buffer, most - connection.Received.size());
        if (room == 0) break;
        const ssize_t got = recv(connection.Socket, buffer, room, 0);
        if (got > 0) {
            // An idle connection's next request gets the whole time for its head from its first byte.
            if (connection.Received.empty()) connection.Deadline = Clock::now() + limits_.HeadTime;
            connection.Received.append(buffer, static_cast<size_t>(got));
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        const int socket = connection.Socket;  // the client went away
        close(socket);
        waiting_.erase(socket);
        return;
    }
    // All of Received goes with the request, including any bytes sent behind it.
    if (CompleteRequest(connection.Received, limits_.SmallBody).End > 0) return HandOver(connection.Socket);
    // A head not ended within HeadBytes gets 431; a head that has ended but whose body is still
    // coming is left to its deadline.
    if (connection.Received.size() >= limits_.HeadBytes && connection.Received.find("\n\n") == std::string::npos &&
        connection.Received.find("\r\n\r\n") == std::string::npos) {
        const int socket = connection.Socket;
        CloseWith(socket, "HTTP/1.1 431 Request Header Fields Too Large");
        waiting_.erase(socket);
    }
}

// Moves a connection from waiting_ into the shared ready_; past MostReady it is refused with 503
// instead.
void ConnectionFront::HandOver(int socket) {
    Connection connection = std::move(waiting_.at(socket));
    waiting_.erase(socket);
    {
        const std::lock_guard lock(mutex_);
        if (ready_.size() < limits_.MostReady) {
            ready_.push_back(std::move(connection));
            readyChanged_.notify_one();
            return;
        }
    }
    CloseWith(socket, "HTTP/1.1 503 Service Unavailable");
}

// Reading the eventfd resets its counter, so one read answers any number of Signal calls; EAGAIN
// means the counter was zero.
void ConnectionFront::TakeReturned() {
    uint64_t count = 0;
    if (read(wake_, &count, sizeof count) < 0 && errno != EAGAIN)
        throw std::system_error(errno, std::generic_category(), "cannot read the page's wake-up");
    std::deque<Connection> returned;
    {
        const std::lock_guard lock(mutex_);
        returned.swap(returned_);
    }
    for (Connection& connection : returned) {
        const int socket = connection.Socket;
        // Making room first keeps waiting_ within MostWaiting.
        if (waiting_.size() >= limits_.MostWaiting) DropOldestWaiting(nullptr);
        connection.Since = Clock::now();
        // With nothing left over it waits IdleTime for a next request; with bytes left over, the
        // rest of a head must come within HeadTime.
        connection.Deadline = connection.Since + (connection.Received.empty() ? limits_.IdleTime : limits_.HeadTime);
        waiting_[socket] = std::move(connection);
        // A request sent behind the last one may be whole already: no byte will wake the poll for it.
        if (CompleteRequest(waiting_[socket].Received, limits_.SmallBody).End > 0) HandOver(socket);
    }
}

// Closes with 503 the waiting connection with the earliest Since, among all or only those from
// address; nothing happens when none matches.
void ConnectionFront::DropOldestWaiting(const std::string* address) {
    auto oldest = waiting_.end();
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
        if (address && it->second.Address != *address) continue;
        if (oldest == waiting_.end() || it->second.Since < oldest->second.Since) oldest = it;
    }
    if (oldest == waiting_.end()) return;
    CloseWith(oldest->first, "HTTP/1.1 503 Service Unavailable");
    waiting_.erase(oldest);
}

// MSG_DONTWAIT never blocks Serve's thread, and MSG_NOSIGNAL keeps a closed peer from raising
// SIGPIPE.
void ConnectionFront::CloseWith(int socket, const char* statusLine) {
    const std::string answer = std::string(statusLine) + "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
    // Said when the socket takes it at once; the connection ends either way.
    [[maybe_unused]] const ssize_t sent = send(socket, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    close(socket);
}

void ConnectionFront::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        // At most Workers answer at once; workers blocked on a client are not counted, so those
        // started by WaitingOnClient keep within the cap.
        readyChanged_.wait(lock, [&] { return stopping_ || (!ready_.empty() && answering_ < limits_.Workers); });
        --idle_;
        if (stopping_) return;
        Connection connection = std::move(ready_.front());
        ready_.pop_front();
        ++answering_;
        lock.unlock();
        bool waited = false;
        // The handler calls the last argument before it waits on its client, which takes this
        // worker out of answering_.
        const bool keep = handler_(connection.Socket, connection.Received, [&] {
            waited = true;
            WaitingOnClient(connection.Socket);
        });
        lock.lock();
        // A worker that waited has already left answering_ in WaitingOnClient; its entry is
        // already gone if it was shut down as the oldest.
        if (waited) {
            waitingOnClients_.erase(connection.Socket);
        } else {
            --answering_;
            readyChanged_.notify_one();
        }
        // A connection not kept, or any connection while stopping, is closed here; otherwise it
        // goes back to Serve's thread, the only one that touches waiting_.
        if (!keep || stopping_) {
            close(connection.Socket);
            continue;
        }
        returned_.push_back(std::move(connection));
        Signal(wake_);
    }
}

// Frees this worker's place among the answering ones, since it may block long on a slow client.
void ConnectionFront::WaitingOnClient(int socket) {
    const std::lock_guard lock(mutex_);
    --answering_;
    // Past MostWaitingOnClients the one waiting longest is shut down: with a cap of 4 and four
    // waiting, a fifth shuts down the oldest.
    if (waitingOnClients_.size() >= limits_.MostWaitingOnClients) {
        const auto oldest = std::min_element(waitingOnClients_.begin(), waitingOnClients_.end(),
                                             [](const auto& a, const auto& b) { return a.second < b.second; });
        // Its worker's wait ends at once, and the worker with it.
        shutdown(oldest->first, SHUT_RDWR);
        waitingOnClients_.erase(oldest);
    }
    waitingOnClients_[socket] = Clock::now();
    // With no worker idle, one more starts so ready connections are still taken while this one
    // waits; none starts once stopping, so Serve's join covers them all.
    if (idle_ == 0 && !stopping_) workers_.emplace_back([this] { Work(); });
    readyChanged_.notify_one();
}

}  // namespace schedule::web
