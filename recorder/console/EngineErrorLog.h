// The engine's error messages as the console shows them: on standard error
// as they happen, each one once, however often the engine repeats it. A write
// to the output file that failed is kept for the recording to end on.
#pragma once

#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <string>

class EngineErrorLog {
public:
    explicit EngineErrorLog(std::ostream& out) : out_(out) {}

    // A message of the engine, in UTF-8; called from the engine's threads.
    void Report(const std::string& message);
    // The reason of the first write that failed, in the engine's words; none while every write succeeded.
    std::optional<std::string> WriteFailure() const;

private:
    std::ostream& out_;
    mutable std::mutex mutex_;
    std::set<std::string> shown_;
    std::optional<std::string> writeFailure_;
};
