// Why a recorder did not record its whole window, as a message of the scheduler's own:
// the recorder speaks French only, the scheduler in its reader's language, and the
// recorder's raw line stays in the recording's log.
#pragma once

#include <optional>
#include <string>

#include "scheduler/messages/Message.h"
#include "scheduler/platform/ProcessEnd.h"

namespace schedule {

// The recorder's exit statuses, as its manual page gives them.
constexpr int kRecorderRecorded = 0, kRecorderFailed = 1, kRecorderRefused = 2, kRecorderProfilesNotWritten = 3;

// The reason for the end `end` (none when the recorder was not this process's child)
// whose last error line was `lastErrorLine`; `diskFull` when the file's disk has no
// room left. Empty for a recorder that ended well.
Message RecorderEndReason(const std::optional<ChildEnd>& end, const std::string& lastErrorLine, bool diskFull);

}  // namespace schedule
