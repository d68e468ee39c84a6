// A process told apart from any later one that reuses its pid: pid plus start time.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace schedule {

struct ProcessIdentity {
    pid_t Pid = 0;
    uint64_t StartTicks = 0;  // field 22 of /proc/PID/stat, clock ticks after boot
};

// The identity of a process that exists and is not a zombie.
std::optional<ProcessIdentity> IdentifyProcess(pid_t pid);

// Whether that very process still runs.
bool IsRunning(const ProcessIdentity& identity);

}  // namespace schedule
