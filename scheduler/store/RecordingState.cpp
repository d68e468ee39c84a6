/*
 * Maps each recording state to the name kept in the database and back, by a linear search of one
 * table. The list of all states is built from that same table at compile time, so AllStates
 * returns them in the table's order.
 */
#include "scheduler/store/RecordingState.h"

#include <array>
#include <stdexcept>
#include <string>
#include <utility>

namespace schedule {

namespace {

// A state left out of this table makes StateName throw logic_error, and a row holding its name can
// never be read back.
constexpr std::array<std::pair<RecordingState, std::string_view>, 8> kNames{{
    {RecordingState::Scheduled, "scheduled"},
    {RecordingState::Running, "running"},
    {RecordingState::Done, "done"},
    {RecordingState::Partial, "partial"},
    {RecordingState::Failed, "failed"},
    {RecordingState::Missed, "missed"},
    {RecordingState::Conflict, "conflict"},
    {RecordingState::Cancelled, "cancelled"},
}};

constexpr std::array<RecordingState, kNames.size()> kStates = [] {
    std::array<RecordingState, kNames.size()> states{};
    for (size_t i = 0; i < kNames.size(); ++i) states[i] = kNames[i].first;
    return states;
}();

}  // namespace

std::string_view StateName(RecordingState state) {
    for (const auto& [known, name] : kNames)
        if (known == state) return name;
    throw std::logic_error("a recording state without a name");
}

RecordingState StateNamed(std::string_view name) {
    for (const auto& [state, known] : kNames)
        if (known == name) return state;
    // Raised when a stored name matches no entry here, so the row that holds it cannot be turned
    // into a state.
    throw std::runtime_error("the database holds an unknown recording state \"" + std::string(name) + "\"");
}

std::span<const RecordingState> AllStates() { return kStates; }

}  // namespace schedule
