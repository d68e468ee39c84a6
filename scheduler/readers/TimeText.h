// Times and spans as a person writes them on the command line, and as the
// recorder reads them back.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace schedule {

using Clock = std::chrono::system_clock;
using TimePoint = std::chrono::sys_seconds;

TimePoint Now();

// A span in the grammar both console programs share (common/TimeText.h); times are
// read through RequireWhen (ValueChecks.h), which refuses those summer time makes ambiguous.
std::optional<std::chrono::seconds> ParseSpan(std::string_view text);

// "YYYY-MM-DD HH:MM:SS" in local time: the form the recorder reads.
std::string FormatLocal(TimePoint time);
// "YYYY-MM-DD HH:MM" in local time, for lists.
std::string FormatLocalMinutes(TimePoint time);
// strftime on the local time.
std::string FormatLocalPattern(TimePoint time, const std::string& pattern);

inline int64_t ToUnix(TimePoint time) { return time.time_since_epoch().count(); }
inline TimePoint FromUnix(int64_t seconds) { return TimePoint(std::chrono::seconds(seconds)); }

}  // namespace schedule
