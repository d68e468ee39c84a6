// The engine's error messages as the console shows them: on standard error
// as they happen, each one once, however often the engine repeats it.
#pragma once

#include <ostream>
#include <set>
#include <string>

class EngineErrorLog {
public:
    explicit EngineErrorLog(std::ostream& out) : out_(out) {}

    // A message of the engine, in UTF-8; called one at a time.
    void Report(const std::string& message);

private:
    std::ostream& out_;
    std::set<std::string> shown_;
};
