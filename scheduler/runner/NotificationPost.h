// A notification posted to its address with libcurl, under time limits.
#pragma once

#include <optional>
#include <string>

#include "scheduler/runner/Notifier.h"

namespace schedule {

// Posts the body as application/json; what went wrong, or nothing when the server
// answered with a 2xx status.
std::optional<std::string> PostNotification(const Notification& notification);

}  // namespace schedule
