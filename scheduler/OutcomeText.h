// A recording's outcome in one line, as `list` and the page both show it: the exit
// status, the size, the input's restarts, and the note (time recorded of the window).
#pragma once

#include <string>

#include "scheduler/RecordingStore.h"

namespace schedule {

std::string OutcomeText(const Recording& recording);

}  // namespace schedule
