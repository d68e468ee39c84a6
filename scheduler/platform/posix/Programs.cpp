#include "scheduler/platform/Programs.h"

#include <unistd.h>

namespace schedule {

// Asks access() whether this process may execute the path.
bool IsExecutable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

}  // namespace schedule
