// A recording's outcome in one line, as `list` and the page both show it: the exit
// status, the size, the input's restarts, and the note (time recorded of the window).
#pragma once

#include <string>

#include "scheduler/messages/Catalogue.h"
#include "scheduler/store/RecordingStore.h"

namespace schedule {

// `restartsSoFar`: of a running recording, its input's restarts counted in its recorder's log.
Message OutcomeMessage(const Recording& recording, int restartsSoFar);
// The outcome in the words of `texts`.
std::string OutcomeText(const Recording& recording, int restartsSoFar, const Catalogue& texts);

}  // namespace schedule
