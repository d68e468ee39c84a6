// A process told apart from any later one that reuses its pid: pid plus start time.
// Declared here for every system; each system's folder defines it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace schedule {

struct ProcessIdentity {
    int64_t Pid = 0;  // the system's process id
    uint64_t StartTicks = 0;  // when it started, as the system counts it (Linux: field 22 of /proc/PID/stat)
};

// The identity of a process that exists and is not a zombie.
std::optional<ProcessIdentity> IdentifyProcess(int64_t pid);

// Whether that very process still runs.
bool IsRunning(const ProcessIdentity& identity);

// A recorder is started with this variable set to its launch's token, so that the
// process of a launch is known again whatever its pid.
inline constexpr const char* kLaunchVariable = "VELMORA_LAUNCH";

// Whether the process `pid` was started with the launch token `token`.
bool HasLaunchToken(int64_t pid, const std::string& token);
// The process started with the launch token `token`, among this user's.
std::optional<ProcessIdentity> FindLaunch(const std::string& token);

// Asks that very process, if it still runs, to end now as a person's stop does: a
// recorder then finishes its file and keeps it.
void AskToEnd(const ProcessIdentity& identity);

}  // namespace schedule
