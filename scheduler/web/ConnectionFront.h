// Takes the page's connections and reads each request's head (and a small body of a length
// said beforehand) in one thread of its own, so that clients that are slow, idle or never
// finish hold no worker; only complete requests go to the few workers. Connections still
// reading their head are bounded in number, in all and per address, the oldest giving way
// to a new one, and each has a time to send its head in. What they hold is bounded too:
// at most MostWaiting × (HeadBytes + SmallBody) bytes, about 10 MiB with the defaults,
// whatever floods the port.
// A worker that has to wait for its client (one that takes its answer slowly or never, or
// sends a large body slowly) gives its place to another thread at once, so that Workers
// threads are always free to answer; such waits are bounded in number too (the oldest
// ended for a new one), and each by the handler's own time-out.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct sockaddr_storage;

namespace schedule::web {

// The IP address of a socket's address as text, and its port.
std::string IpAndPortOf(const sockaddr_storage& address, int& port);

// Readies an accepted connection: each write goes out at once (no Nagle delay), so that a
// request on a kept-alive connection is not held back waiting for the client's acknowledgement.
void PrepareAccepted(int socket);

class ConnectionFront {
public:
    struct Limits {
        size_t HeadBytes = 16 << 10;          // the request line and headers
        size_t SmallBody = 4 << 10;           // read here too when its length is said beforehand
        std::chrono::milliseconds HeadTime{10000};  // from the connection to its complete head
        std::chrono::milliseconds IdleTime{5000};   // between two requests of one connection
        size_t MostWaiting = 512;             // connections reading their head, from everywhere
        size_t MostWaitingPerAddress = 128;
        size_t MostReady = 256;               // complete requests waiting for a worker
        int Workers = 8;                      // answering at once
        size_t MostWaitingOnClients = 64;     // workers waiting for their client besides
    };

    // Answers one request on `socket` whose first bytes are `received` (its head, maybe more),
    // taking from `received` what it reads; true when the connection stays open for the next.
    // It calls `waiting` before it first waits for the client (ConnectionStream does).
    using Handler = std::function<bool(int socket, std::string& received, std::function<void()> waiting)>;

    ConnectionFront(Limits limits, Handler handler);
    ~ConnectionFront();
    ConnectionFront(const ConnectionFront&) = delete;
    ConnectionFront& operator=(const ConnectionFront&) = delete;

    // Listens on the address (port 0: any free port); returns the port, or -1 when taken.
    int Bind(const std::string& host, int port);
    // Takes connections and answers them until Stop.
    void Serve();
    void Stop();

    // How much of `received` one request takes: its head, and its body when that is small and
    // of a length said beforehand. End is 0 while more bytes are needed.
    struct RequestExtent {
        size_t End = 0;
        bool WholeBody = false;  // the body (or its absence) is within End
    };
    static RequestExtent CompleteRequest(const std::string& received, size_t smallBody);

    // The listening socket, once bound.
    int ListeningSocket() const { return listening_; }

private:
    using Clock = std::chrono::steady_clock;
    struct Connection {
        int Socket = -1;
        std::string Address;
        std::string Received;
        Clock::time_point Since, Deadline;
    };

    void Accept();
    void ReadFrom(Connection& connection);
    void TakeReturned();
    void HandOver(int socket);
    void DropOldestWaiting(const std::string* address);
    void CloseWith(int socket, const char* statusLine);
    void Work();
    void WaitingOnClient(int socket);

    Limits limits_;
    Handler handler_;
    int listening_ = -1;
    int wake_ = -1;  // an eventfd: a connection came back from a worker, or the stop
    std::map<int, Connection> waiting_;
    std::vector<std::thread> workers_;

    std::mutex mutex_;
    std::condition_variable readyChanged_;
    std::deque<Connection> ready_, returned_;
    int answering_ = 0, idle_ = 0;  // workers
    std::map<int, Clock::time_point> waitingOnClients_;  // their sockets, since when
    bool stopping_ = false;
};

}  // namespace schedule::web
