// Whether the recorder would take an order: read by the recorder's own option reader,
// so that add refuses at once, with the recorder's words, what would fail at air time.
#pragma once

#include <optional>
#include <string>

#include "scheduler/planning/RecorderCommand.h"
#include "scheduler/readers/TimeText.h"

namespace schedule {

// The recorder's reason for refusing the order (UTF-8) when the runner launches it at
// `launch`, or nothing when it takes it.
std::optional<std::string> RecorderRefusal(const RecorderOrder& order, TimePoint launch);

}  // namespace schedule
