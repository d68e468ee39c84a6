// Why a recorder did not record its whole window, in the scheduler's own words.
// The recorder speaks French; what a user of the scheduler reads is English, and
// the recorder's raw line stays in the recording's log.
#pragma once

#include <optional>
#include <string>

#include "scheduler/platform/ProcessEnd.h"

namespace schedule {

// The recorder's exit statuses, as its manual page gives them.
constexpr int kRecorderRecorded = 0, kRecorderFailed = 1, kRecorderRefused = 2, kRecorderProfilesNotWritten = 3;

// The reason for the end `end` (none when the recorder was not this process's child)
// whose last error line was `lastErrorLine`; `diskFull` when the file's disk has no
// room left. Empty for a recorder that ended well.
std::string ReasonInWords(const std::optional<ChildEnd>& end, const std::string& lastErrorLine, bool diskFull);

}  // namespace schedule
