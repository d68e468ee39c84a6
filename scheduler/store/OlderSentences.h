// The English sentences that databases kept as notes, reasons and warnings before they
// kept messages, read back as the messages they were, for the schema's upgrade.
#pragma once

#include <string>

#include "scheduler/messages/Message.h"

namespace schedule {

// The message `sentence` was written from; one no known form matches is kept word for
// word (Verbatim), so that nothing is lost. Empty for the empty sentence.
Message MessageOfOlderSentence(const std::string& sentence);

}  // namespace schedule
