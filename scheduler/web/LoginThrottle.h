// Slows down password guessing: an address that gave wrong passwords too often is
// refused for a while without its password being looked at, the while doubling with
// each further wrong password. A right password clears the address's record. Every address
// together gets a few dozen tries a minute, so that many addresses guess no faster than one.
#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace schedule::web {

class LoginThrottle {
public:
    using Clock = std::chrono::steady_clock;

    struct Limits {
        int FreeFailures = 5;                         // wrong passwords before the first wait
        std::chrono::seconds FirstWait{30};           // doubled at each wrong password after
        std::chrono::seconds LongestWait{3600};
        std::chrono::seconds Forget{24 * 3600};       // a record with no failure for this long goes
        size_t MostAddresses = 10000;                 // the memory an attacker can make it hold
        size_t MostTriesPerMinute = 30;               // from every address together
    };

    LoginThrottle() : LoginThrottle(Limits{}) {}
    explicit LoginThrottle(Limits limits) : limits_(limits) {}

    // How long the address must still wait before its next try; zero when it may try now.
    std::chrono::seconds WaitFor(const std::string& address, Clock::time_point now = Clock::now());
    // Counts a try of the address when it may try now (its own wait and every address's
    // tries of the last minute allow it); otherwise how long it must wait.
    std::chrono::seconds Admit(const std::string& address, Clock::time_point now = Clock::now());
    void Failed(const std::string& address, Clock::time_point now = Clock::now());
    void Succeeded(const std::string& address);

private:
    struct Record {
        int Failures = 0;
        Clock::time_point LastFailure, Until;
    };
    void Forget(Clock::time_point now);

    Limits limits_;
    std::mutex mutex_;
    std::map<std::string, Record> records_;
    std::deque<Clock::time_point> recentTries_;  // of the last minute, oldest first
};

}  // namespace schedule::web
