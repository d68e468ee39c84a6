// A request a use case turns down, with the kind of refusal and what to tell the person:
// each face says it its own way (the command line in the person's language and status 1,
// the page in the request's language with an HTTP status).
#pragma once

#include <stdexcept>

#include "scheduler/messages/Message.h"

namespace schedule {

enum class RefusalKind {
    NotFound,    // no such recording, source or channel
    WrongState,  // the recording is not in a state that allows it
    Invalid,     // the request itself is wrong
    Unreadable,  // its input could not be read; what was kept before is unchanged
};

struct Refusal : std::runtime_error {
    // what() holds the code and its values, for a log that has no catalogue at hand.
    Refusal(RefusalKind kind, Message said);
    RefusalKind Kind;
    Message Said;
};

}  // namespace schedule
