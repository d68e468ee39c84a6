// Programs this user may start.
#pragma once

#include <string>

namespace schedule {

// Whether this user may run the file at `path`.
bool IsExecutable(const std::string& path);

}  // namespace schedule
