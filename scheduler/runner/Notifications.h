// What the runner tells the notify-url setting's address, and in what words: a flat JSON
// object with the event's name, a "message" in the runner's language (what ntfy, Gotify
// and home-automation servers show as it is) and the facts, each a text.
#pragma once

#include <optional>
#include <string>

#include "scheduler/messages/Catalogue.h"
#include "scheduler/runner/RecordingFacts.h"

namespace schedule {

// The event a recording's final outcome is told as: recording-failed, recording-partial,
// recording-gave-way or recording-missed; nothing for one recorded whole.
std::optional<std::string> RecordingEvent(const Outcome& outcome);

// The event's message about a recording, with its reason after it when there is one.
Message RecordingEventMessage(const std::string& event, const Recording& recording, const Message& reason);

std::string NotificationBody(const std::string& event, const std::string& message, const Facts& facts);

}  // namespace schedule
