// The helper programs serve runs for the page's players (ffprobe, ffmpeg): started without
// a shell from an argument list, at the lowest CPU and disk priority so that they never slow
// a recording down, and ended when the page no longer needs them. Another system is one more
// implementation; a test stands in for the system.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace schedule {

// A helper to start: its program (a path, or a name looked up on PATH), its arguments,
// the file its errors are appended to, and an open file it reads as its descriptor 3
// (/dev/fd/3), so that it reads the very file checked, whatever its name names later.
struct HelperStart {
    std::string Program;
    std::vector<std::string> Arguments;
    std::string ErrorsPath;
    std::optional<int> Input;
};

using HelperHandle = int64_t;

class HelperPrograms {
public:
    virtual ~HelperPrograms() = default;

    // Starts a helper that runs until it ends or is stopped. Raises SpawnError.
    virtual HelperHandle Start(const HelperStart& start) = 0;
    // Whether it still runs; one that ended is reaped.
    virtual bool Running(HelperHandle helper) = 0;
    // Ends it and waits for its end; nothing when it had ended.
    virtual void Stop(HelperHandle helper) = 0;
    // Runs a helper to its end and returns its standard output; nothing when it failed or
    // did not end within `limit` (it is then ended).
    virtual std::optional<std::string> Output(const HelperStart& start, std::chrono::milliseconds limit) = 0;
};

// This system's helpers.
std::unique_ptr<HelperPrograms> MakeHelperPrograms();

}  // namespace schedule
