// How a recorder the runner started ended.
#pragma once

#include <optional>
#include <stdexcept>

namespace schedule {

// An exit code, or the signal that ended it (none on a system without signals).
struct ChildEnd {
    std::optional<int> ExitCode;
    std::optional<int> Signal;
};

// A recorder that could not be started, with why.
struct SpawnError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace schedule
