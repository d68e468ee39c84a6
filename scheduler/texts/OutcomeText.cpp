#include "scheduler/texts/OutcomeText.h"

namespace schedule {

std::string OutcomeText(const Recording& recording, int restartsSoFar, const Catalogue& texts) {
    std::string text;
    auto add = [&text](const std::string& piece) { text += (text.empty() ? "" : ", ") + piece; };
    if (recording.ExitStatus) add("exit " + std::to_string(*recording.ExitStatus));
    if (recording.Size) add(std::to_string(*recording.Size) + " bytes");
    if (recording.State == RecordingState::Done || recording.State == RecordingState::Failed ||
        recording.State == RecordingState::Partial)
        add(recording.Restarts ? std::to_string(*recording.Restarts) + " restarts" : "restarts unknown");
    if (recording.State == RecordingState::Running && restartsSoFar > 0)
        add(std::to_string(restartsSoFar) + " restarts so far");
    if (!recording.Note.Empty()) add(texts.Render(recording.Note));
    return text;
}

}  // namespace schedule
