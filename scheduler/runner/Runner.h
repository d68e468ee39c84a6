// The runner: starts each recording's recorder when its time comes and records
// how it ended. It sleeps until the next thing it must do, and wakes at once when
// another command changes the database or a recorder ends. It picks up after a
// restart of its own: recorders still running are watched, never started twice; a
// recording whose recorder died while its window is open is started again for what
// remains.
#pragma once

#include <csignal>
#include <optional>
#include <ostream>
#include <string>

#include "scheduler/messages/Catalogue.h"
#include "scheduler/platform/RunnerLock.h"
#include "scheduler/platform/RunnerPlatform.h"
#include "scheduler/readers/TimeText.h"

namespace schedule {

struct RunnerSettings {
    std::string DatabasePath;
    std::string Recorder;   // program to start, a path or a name looked up on PATH
    std::string LogFolder;  // one log and one errors file per recording
    std::optional<TimePoint> Until;  // ends at that time
    bool Once = false;  // ends once nothing it started or watches runs and nothing is due
    Catalogue Texts;    // the language it reports in
};

// Runs until `stopRequested`, `Until` or, with `Once`, until idle, under `lock`, this
// database's runner lock, which the caller holds until whatever else uses the database
// (the page) has closed it; a file put in the database's place is locked too. Recorders
// still running then go on; the next runner takes them over. Reports each step on `out`.
// Starts, watches and waits through `platform`. Returns 0, or with `Once` 1 when a
// recording it saw end was not recorded whole.
int RunSchedule(const RunnerSettings& settings, const RunnerLock& lock, RunnerPlatform& platform, std::ostream& out,
                const volatile std::sig_atomic_t& stopRequested);

}  // namespace schedule
