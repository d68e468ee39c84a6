// The states of a recording. Their names here are the only spelling of them the
// commands and the runner use: a query binds a state, it never writes it out.
#pragma once

#include <span>
#include <string_view>

namespace schedule {

enum class RecordingState {
    Scheduled,  // waits for its time
    Running,    // its recorder runs
    Done,       // recorded its whole window
    Partial,    // recorded part of its window
    Failed,     // its recorder ended in error
    Missed,     // its time passed while no runner ran
    Conflict,   // gave way to recordings ranked before it: no tuner was left
    Cancelled,  // taken off the schedule
};

// The name kept in the database and shown by list.
std::string_view StateName(RecordingState state);

// The state of a stored name; raises std::runtime_error for a name no state has.
RecordingState StateNamed(std::string_view name);

std::span<const RecordingState> AllStates();

}  // namespace schedule
