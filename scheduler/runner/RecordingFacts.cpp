/*
 * Builds the named facts of an ended recording once and gives them two ways. They go as they are
 * into a notification's JSON, and as prefixed, upper-case environment variables for the command
 * run afterwards.
 */
#include "scheduler/runner/RecordingFacts.h"

#include <algorithm>
#include <cctype>

namespace schedule {

const Message& ReasonTold(const Outcome& outcome) {
    // One that never started has its why in its note.
    const bool neverStarted = outcome.State == RecordingState::Conflict || outcome.State == RecordingState::Missed;
    // The result is a reference into outcome, so it is valid only as long as that Outcome lives.
    return outcome.Reason.Empty() && neverStarted ? outcome.Note : outcome.Reason;
}

Facts RecordingFacts(const Recording& recording, const Outcome& outcome, const std::string& subTitle,
                     const Catalogue& texts) {
    const Message& reason = ReasonTold(outcome);
    return {{"id", std::to_string(recording.Id)},
            {"title", recording.Title},
            {"subtitle", subTitle},
            {"episode", recording.EpisodeLabel},
            {"channel", recording.ChannelName},
            {"file", recording.File},
            {"start", FactTime(recording.Start)},
            {"stop", FactTime(recording.Stop)},
            {"state", std::string(StateName(outcome.State))},
            {"reason", texts.Render(reason)},
            {"reason_code", reason.Code}};
}

std::vector<std::string> FactsEnvironment(const Facts& facts) {
    std::vector<std::string> environment;
    for (const auto& [name, value] : facts) {
        // Example: reason_code becomes the prefixed _REASON_CODE variable. Values are passed as
        // they are, newlines included.
        std::string variable = "VELMORA_" + name;
        std::transform(variable.begin(), variable.end(), variable.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        environment.push_back(variable + "=" + value);
    }
    return environment;
}

// %z writes the offset without a colon, as in +0100.
std::string FactTime(TimePoint time) { return FormatLocalPattern(time, "%Y-%m-%dT%H:%M:%S%z"); }

}  // namespace schedule
