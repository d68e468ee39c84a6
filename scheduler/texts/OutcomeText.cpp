/*
 * Builds a recording's outcome as one Message whose first clause leads and whose other clauses
 * follow in its More list, always in this order: exit status, size, restarts, restarts so far,
 * note.
 */
#include "scheduler/texts/OutcomeText.h"

#include <vector>

namespace schedule {

Message OutcomeMessage(const Recording& recording, int restartsSoFar) {
    std::vector<Message> clauses;
    if (recording.ExitStatus)
        clauses.push_back(Message{"outcome.exit", {{"status", std::to_string(*recording.ExitStatus)}}, {}});
    if (recording.Size) clauses.push_back(Message{"outcome.bytes", {{"size", std::to_string(*recording.Size)}}, {}});
    // A finished recording reports its restarts, or that their count is unknown when none is
    // stored; a running one reports the log's count only when it is above zero.
    if (recording.State == RecordingState::Done || recording.State == RecordingState::Failed ||
        recording.State == RecordingState::Partial)
        clauses.push_back(recording.Restarts
                              ? Message{"outcome.restarts", {{"count", std::to_string(*recording.Restarts)}}, {}}
                              : Message{"outcome.restarts-unknown", {}, {}});
    if (recording.State == RecordingState::Running && restartsSoFar > 0)
        clauses.push_back(Message{"outcome.restarts-so-far", {{"count", std::to_string(restartsSoFar)}}, {}});
    if (!recording.Note.Empty()) clauses.push_back(recording.Note);
    // No clause at all gives an empty Message.
    if (clauses.empty()) return {};
    Message outcome = clauses.front();
    // For example, exit status 0 and a size of 1024 give outcome.exit with outcome.bytes in More.
    outcome.More.insert(outcome.More.begin(), clauses.begin() + 1, clauses.end());
    return outcome;
}

std::string OutcomeText(const Recording& recording, int restartsSoFar, const Catalogue& texts) {
    return texts.Render(OutcomeMessage(recording, restartsSoFar));
}

}  // namespace schedule
