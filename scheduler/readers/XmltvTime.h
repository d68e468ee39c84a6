// XMLTV times: "YYYYMMDDhhmmss", of which trailing fields may be left out, then an
// optional zone: "+hhmm", "+hh:mm", "+hh", "Z" or an abbreviation such as "BST".
#pragma once

#include <optional>
#include <string_view>

#include "scheduler/readers/TimeText.h"

namespace schedule {

// The instant meant; a time without a zone is UTC, as XMLTV says. Nothing for a text
// that is not such a time, for an unknown zone name and for an offset beyond 14 hours.
std::optional<TimePoint> ParseXmltvTime(std::string_view text);

}  // namespace schedule
