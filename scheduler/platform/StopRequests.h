// The requests to end this program: Ctrl-C, the service manager's stop, its terminal
// closed. The runner ends its wait on one; its recorders go on.
#pragma once

#include <csignal>

namespace schedule {

// From now on each request sets the flag returned, which nothing clears.
const volatile std::sig_atomic_t& CatchStopRequests();

}  // namespace schedule
