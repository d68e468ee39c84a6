// The runner: starts each recording's recorder when its time comes and records
// how it ended. It picks up after a restart of its own: recorders still running
// are watched, never started twice; a recording whose time is still open is
// started at once for what remains.
#pragma once

#include <SQLiteCpp/Database.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <ostream>
#include <string>

#include "scheduler/TimeText.h"

namespace schedule {

struct RunnerSettings {
    std::string Recorder;   // program to start, a path or a name looked up on PATH
    std::string LogFolder;  // one log file per recording
    std::optional<TimePoint> Until;  // ends at that time
    bool Once = false;               // ends when nothing is left to start or to watch
    std::chrono::milliseconds Tick{500};
};

// Runs until `stopRequested`, `Until` or, with `Once`, until idle. Recorders still
// running then go on; the next runner takes them over. Reports each step on `out`.
void RunSchedule(SQLite::Database& database, const RunnerSettings& settings, std::ostream& out,
                 const volatile std::sig_atomic_t& stopRequested);

}  // namespace schedule
