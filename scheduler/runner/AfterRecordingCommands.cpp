/*
 * Starts and watches on-recorded commands through the platform, keyed by their handle, each with a
 * kill time on the boot clock. Check must be called again and again. It hands back the commands
 * that ended or never started, and kills those past their limit, which stay watched until their
 * end is seen.
 */
#include "scheduler/runner/AfterRecordingCommands.h"

namespace schedule {

// A kill outranks any exit that was seen; after it comes an exit code, then a signal.
Message AfterCommandOutcome(const std::optional<ChildEnd>& exit, bool killed, std::chrono::seconds limit) {
    if (killed) return {"after.killed", {{"seconds", std::to_string(limit.count())}}, {}};
    if (exit && exit->ExitCode) return {"after.exit", {{"status", std::to_string(*exit->ExitCode)}}, {}};
    if (exit && exit->Signal) return {"after.signal", {{"signal", std::to_string(*exit->Signal)}}, {}};
    return {"after.end-unknown", {}, {}};
}

void AfterRecordingCommands::Start(const AfterCommandOrder& order) {
    try {
        // The first element is the program and the rest are its arguments, so Program must not be
        // empty.
        const std::vector<std::string> arguments(order.Program.begin() + 1, order.Program.end());
        const RecorderHandle handle =
            platform_.Start({order.Program.front(), arguments, order.LogPath, order.LogPath, order.Environment});
        running_[handle] = Command{order.RecordingId, order.Limit, platform_.BootNow() + order.Limit};
    } catch (const SpawnError& error) {
        // A spawn failure is kept with no status and handed back by the next Check.
        notStarted_.push_back({order.RecordingId, std::nullopt, Message{"after.not-started", {{"error", error.what()}}, {}}});
    }
}

std::vector<AfterCommandEnd> AfterRecordingCommands::Check() {
    std::vector<AfterCommandEnd> ended = std::move(notStarted_);
    // Clearing after the move puts the moved-from vector back into a known, empty state.
    notStarted_.clear();
    const std::chrono::milliseconds now = platform_.BootNow();
    for (auto entry = running_.begin(); entry != running_.end();) {
        auto& [handle, command] = *entry;
        if (const std::optional<RecorderEnd> end = platform_.Ended(handle)) {
            // A killed command gets no status, even if it exited with a code.
            const std::optional<int> status = !command.Killed && end->Exit ? end->Exit->ExitCode : std::nullopt;
            ended.push_back({command.RecordingId, status, AfterCommandOutcome(end->Exit, command.Killed, command.Limit)});
            entry = running_.erase(entry);
            continue;
        }
        // Killed is set so the kill is sent once; the command stays in running_ until its end is
        // seen.
        if (!command.Killed && now >= command.KillAt) {
            platform_.Kill(handle);
            command.Killed = true;
        }
        ++entry;
    }
    return ended;
}

// Killed commands are left out, since their limit has already passed.
std::optional<std::chrono::milliseconds> AfterRecordingCommands::NextLimit() const {
    std::optional<std::chrono::milliseconds> next;
    for (const auto& [handle, command] : running_)
        if (!command.Killed && (!next || command.KillAt < *next)) next = command.KillAt;
    return next;
}

}  // namespace schedule
