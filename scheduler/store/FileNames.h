// The recording's file name, made from a pattern.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "scheduler/readers/TimeText.h"

namespace schedule {

inline constexpr char kDefaultNamePattern[] = "%channel% - %title% - %Y-%m-%d %H%M";

// The longest name, in bytes, the file systems we write to take for one folder or file.
inline constexpr size_t kMaxNameBytes = 255;

// A text fit for a file name: characters that Linux or Windows file
// systems refuse (/ \ : * ? " < > | and control characters) and the "}" the
// recorder refuses, as it would end its stream-output chain, become "_";
// leading or trailing blanks and dots go.
std::string SafeFileNamePart(std::string_view text);

// Why a name pattern cannot be used, or nothing when it can: its "/" make folders
// inside the recordings' folder, never outside it (no absolute pattern, no ".." part).
std::optional<std::string> NamePatternProblem(std::string_view pattern);

// The pattern, read once from left to right: %channel% and %title% become the texts
// (made safe, so that a "%title%" inside a channel name stays as it is), strftime's
// fields (%Y, %m, %d, %H, %M...) are filled from the start in local time, each "/"
// starts a folder, and ".extension" ends the last part. A part longer than
// kMaxNameBytes (with room left for a " (N)" that tells files apart) is shortened on
// a character boundary: the title first, then the channel, then the part's end.
std::string FileNameFromPattern(const std::string& pattern, const std::string& channel, const std::string& title,
                                TimePoint start, const std::string& extension);

}  // namespace schedule
