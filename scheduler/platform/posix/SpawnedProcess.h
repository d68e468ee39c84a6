// A program started with posix_spawn, its output going to a log file.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "scheduler/platform/ProcessEnd.h"

namespace schedule {

// Starts `program` (searched on PATH when it has no "/") with `arguments`, standard
// input from /dev/null, standard output appended to `logPath` and standard error to
// `errorsPath`, with `environment` ("NAME=VALUE") added to this program's (replacing
// its variables of those names), in a
// process group of its own so that a Ctrl-C meant for the scheduler does not reach
// it. Raises SpawnError when it cannot start. The child is not ended with this
// program: a recording goes on while the scheduler restarts.
pid_t SpawnWithLog(const std::string& program, const std::vector<std::string>& arguments, const std::string& logPath,
                   const std::string& errorsPath, const std::vector<std::string>& environment = {});

// The end of a child of this process, if it has ended; reaps it.
std::optional<ChildEnd> ReapIfEnded(pid_t pid);

// A descriptor that becomes readable when the process ends (pidfd_open), for a child
// or any other process; -1 when the process is gone. Closed by the caller.
int OpenProcessDescriptor(pid_t pid);

}  // namespace schedule
