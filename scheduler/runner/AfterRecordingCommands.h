// The owner's commands run after recordings (config on-recorded), started through the
// runner's platform and watched like its recorders, so that none ever holds the runner
// back: each is killed, with what it started, once past its time limit.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "scheduler/messages/Message.h"
#include "scheduler/platform/RunnerPlatform.h"

namespace schedule {

// How a command ended, to keep with its recording.
struct AfterCommandEnd {
    int64_t RecordingId = 0;
    std::optional<int> ExitStatus;  // none when it was killed, ended by a signal or never started
    Message Outcome;
};

// What to run for one recording.
struct AfterCommandOrder {
    int64_t RecordingId = 0;
    std::vector<std::string> Program;      // the program and its arguments
    std::vector<std::string> Environment;  // "NAME=VALUE" added
    std::string LogPath;                   // its output and errors are appended there
    std::chrono::seconds Limit{0};
};

// The ends as messages: ended with an exit status, by a signal, killed at its limit, not started.
Message AfterCommandOutcome(const std::optional<ChildEnd>& exit, bool killed, std::chrono::seconds limit);

class AfterRecordingCommands {
public:
    explicit AfterRecordingCommands(RunnerPlatform& platform) : platform_(platform) {}
    AfterRecordingCommands(const AfterRecordingCommands&) = delete;
    AfterRecordingCommands& operator=(const AfterRecordingCommands&) = delete;

    // Starts it; one that cannot start is among the next Check's ends.
    void Start(const AfterCommandOrder& order);
    // The commands that ended since; those past their limit are killed, and end soon after.
    std::vector<AfterCommandEnd> Check();
    // The earliest limit of those running, on the boot clock.
    std::optional<std::chrono::milliseconds> NextLimit() const;
    bool Running() const { return !running_.empty(); }

private:
    struct Command {
        int64_t RecordingId;
        std::chrono::seconds Limit;
        std::chrono::milliseconds KillAt;  // boot clock
        bool Killed = false;
    };
    RunnerPlatform& platform_;
    std::map<RecorderHandle, Command> running_;
    std::vector<AfterCommandEnd> notStarted_;
};

}  // namespace schedule
