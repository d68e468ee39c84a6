// What is told of a recording that ended, by name: to the owner's command run after it
// (as VELMORA_* variables of its environment) and in a notification (as JSON fields).
// One list, so that both say the same.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "scheduler/messages/Catalogue.h"
#include "scheduler/store/RecordingStore.h"

namespace schedule {

// Name and value, the name in lower case: id, title, subtitle, episode, channel, file,
// start, stop (the broadcast's, local ISO 8601 with the offset), state, reason (in the
// words of the runner's language) and reason_code (the message's code, for scripts).
using Facts = std::vector<std::pair<std::string, std::string>>;

Facts RecordingFacts(const Recording& recording, const Outcome& outcome, const std::string& subTitle,
                     const Catalogue& texts);

// Why it ended as it did: its reason, else, for one that never started, its note.
const Message& ReasonTold(const Outcome& outcome);

// "VELMORA_TITLE=...", one for each fact.
std::vector<std::string> FactsEnvironment(const Facts& facts);

// A time as the facts give it: 2026-12-14T20:15:00+0100.
std::string FactTime(TimePoint time);

}  // namespace schedule
