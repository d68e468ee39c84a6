// The recording's file name, made from a pattern.
#pragma once

#include <string>
#include <string_view>

#include "scheduler/TimeText.h"

namespace schedule {

inline constexpr char kDefaultNamePattern[] = "%channel% - %title% - %Y-%m-%d %H%M";

// A text fit for a file name: characters that Linux or Windows file
// systems refuse (/ \ : * ? " < > | and control characters) and the "}" the
// recorder refuses, as it would end its stream-output chain, become "_";
// leading or trailing blanks and dots go.
std::string SafeFileNamePart(std::string_view text);

// The pattern with %channel% and %title% replaced (made safe), strftime's fields
// (%Y, %m, %d, %H, %M...) filled from the start in local time, and ".extension" added.
std::string FileNameFromPattern(const std::string& pattern, const std::string& channel, const std::string& title,
                                TimePoint start, const std::string& extension);

}  // namespace schedule
