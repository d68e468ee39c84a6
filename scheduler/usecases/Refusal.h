// A request a use case turns down, with the kind of refusal: each face says it its own
// way (the command line with its message and status 1, the page with an HTTP status).
#pragma once

#include <stdexcept>
#include <string>

namespace schedule {

enum class RefusalKind {
    NotFound,    // no such recording, source or channel
    WrongState,  // the recording is not in a state that allows it
    Invalid,     // the request itself is wrong
    Unreadable,  // its input could not be read; what was kept before is unchanged
};

struct Refusal : std::runtime_error {
    Refusal(RefusalKind kind, const std::string& message) : std::runtime_error(message), Kind(kind) {}
    RefusalKind Kind;
};

}  // namespace schedule
