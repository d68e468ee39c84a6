/*
 * Keeps one record per address, holding its failure count and the time until which it must wait,
 * plus a shared sliding window of the last minute's tries. Both are guarded by one mutex. Callers
 * ask `Admit` before a password is checked, then report `Failed` or `Succeeded`.
 */
#include "scheduler/web/LoginThrottle.h"

#include <algorithm>

namespace schedule::web {

std::chrono::seconds LoginThrottle::WaitFor(const std::string& address, Clock::time_point now) {
    // `Admit` calls this before taking the lock itself, because `std::mutex` cannot be locked
    // twice by one thread.
    const std::lock_guard lock(mutex_);
    const auto found = records_.find(address);
    if (found == records_.end() || found->second.Until <= now) return std::chrono::seconds(0);
    // Rounded up: a client told "0 s" would try again at once and be refused.
    return std::chrono::ceil<std::chrono::seconds>(found->second.Until - now);
}

std::chrono::seconds LoginThrottle::Admit(const std::string& address, Clock::time_point now) {
    // The address's own wait is checked first, so a refused address uses no slot of the shared
    // window.
    const std::chrono::seconds own = WaitFor(address, now);
    if (own.count() > 0) return own;
    const std::lock_guard lock(mutex_);
    const auto minute = std::chrono::minutes(1);
    while (!recentTries_.empty() && now - recentTries_.front() >= minute) recentTries_.pop_front();
    if (recentTries_.size() >= limits_.MostTriesPerMinute)
        return std::chrono::ceil<std::chrono::seconds>(recentTries_.front() + minute - now);
    recentTries_.push_back(now);
    return std::chrono::seconds(0);
}

void LoginThrottle::Failed(const std::string& address, Clock::time_point now) {
    const std::lock_guard lock(mutex_);
    // Only a new address on a full map triggers pruning. `Forget` drops records whose wait has
    // passed and whose last failure is older than `Limits::Forget`.
    if (!records_.count(address) && records_.size() >= limits_.MostAddresses) Forget(now);
    if (!records_.count(address) && records_.size() >= limits_.MostAddresses) {
        // Still full: the record whose last failure is the oldest makes room.
        records_.erase(std::min_element(records_.begin(), records_.end(), [](const auto& a, const auto& b) {
            return a.second.LastFailure < b.second.LastFailure;
        }));
    }
    Record& record = records_[address];
    record.Failures++;
    record.LastFailure = now;
    const int beyond = record.Failures - limits_.FreeFailures;
    if (beyond < 0) return;
    // Defaults: the fifth failure gives 30 s, the sixth 60 s, and the twelfth 3840 s, capped to
    // 3600. Capping the shift at 20 keeps the product from overflowing.
    const auto wait = limits_.FirstWait * (int64_t{1} << std::min(beyond, 20));
    record.Until = now + std::min<std::chrono::seconds>(wait, limits_.LongestWait);
}

void LoginThrottle::Succeeded(const std::string& address) {
    const std::lock_guard lock(mutex_);
    // The whole record goes, so the next failure counts from one again.
    records_.erase(address);
}

void LoginThrottle::Forget(Clock::time_point now) {
    std::erase_if(records_, [&](const auto& entry) {
        return entry.second.Until <= now && now - entry.second.LastFailure >= limits_.Forget;
    });
}

}  // namespace schedule::web
