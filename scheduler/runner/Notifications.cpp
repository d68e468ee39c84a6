/*
 * Decides which recording outcomes are worth a notification and builds its parts. These are a
 * catalogue message naming the recording, and a compact JSON body carrying the event, that
 * message's text and every fact as top-level fields.
 */
#include "scheduler/runner/Notifications.h"

#include <nlohmann/json.hpp>

namespace schedule {

std::optional<std::string> RecordingEvent(const Outcome& outcome) {
    // This is checked before the state, so a recording that gave way is told as such even when its
    // state is Failed or Partial.
    if (outcome.State == RecordingState::Conflict || outcome.Reason.Code == "reason.gave-way") return "recording-gave-way";
    switch (outcome.State) {
    case RecordingState::Failed: return "recording-failed";
    case RecordingState::Partial: return "recording-partial";
    case RecordingState::Missed: return "recording-missed";
    default: return std::nullopt;
    }
}

Message RecordingEventMessage(const std::string& event, const Recording& recording, const Message& reason) {
    Message message{"notify." + event,
                    {{"title", recording.Title},
                     {"channel", recording.ChannelName},
                     {"start", FormatLocalMinutes(recording.Start)}},
                    {}};
    // The reason is nested under the message as a further part, not merged into its fields.
    if (!reason.Empty()) message.More.push_back(reason);
    return message;
}

std::string NotificationBody(const std::string& event, const std::string& message, const Facts& facts) {
    nlohmann::json body = {{"event", event}, {"message", message}};
    // Facts are set after event and message, so a fact with either of those names would replace
    // them.
    for (const auto& [name, value] : facts) body[name] = value;
    // A title that is not valid UTF-8 is sent with its faulty bytes replaced rather than not at all.
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace schedule
