// The signals that ask this program to end: Ctrl-C, the service manager's stop, its terminal closed.
#pragma once

#include <signal.h>

#include <array>

namespace schedule {

inline constexpr std::array<int, 3> kStopSignals{SIGINT, SIGTERM, SIGHUP};

}  // namespace schedule
