// XMLTV times: "YYYYMMDDhhmm[ss] [+-hhmm]", a local time with its offset from UTC.
#pragma once

#include <optional>
#include <string_view>

#include "scheduler/TimeText.h"

namespace schedule {

// The instant meant; a time without an offset is UTC, as XMLTV says.
std::optional<TimePoint> ParseXmltvTime(std::string_view text);

}  // namespace schedule
