// A process told apart from any later one that reuses its pid: pid plus start time.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace schedule {

struct ProcessIdentity {
    pid_t Pid = 0;
    uint64_t StartTicks = 0;  // field 22 of /proc/PID/stat, clock ticks after boot
};

// The identity of a process that exists and is not a zombie.
std::optional<ProcessIdentity> IdentifyProcess(pid_t pid);

// Whether that very process still runs.
bool IsRunning(const ProcessIdentity& identity);

// A recorder is started with this variable set to its launch's token, so that the
// process of a launch is known again whatever its pid.
inline constexpr const char* kLaunchVariable = "VELMORA_LAUNCH";

// Whether the process `pid` was started with the launch token `token`.
bool HasLaunchToken(pid_t pid, const std::string& token);
// The process started with the launch token `token`, among this user's.
std::optional<ProcessIdentity> FindLaunch(const std::string& token);

}  // namespace schedule
