#include "scheduler/platform/StopRequests.h"

#include "scheduler/platform/posix/StopSignals.h"

namespace schedule {

namespace {

// Set by the signal handler, which can reach nothing but a global of this type.
volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) { stopRequested = 1; }

}  // namespace

const volatile std::sig_atomic_t& CatchStopRequests() {
    // The same signals the runner's platform lets through only while it waits.
    for (const int stop : kStopSignals) std::signal(stop, RequestStop);
    return stopRequested;
}

}  // namespace schedule
