// What became of a recording once a recorder of it has ended: what that launch
// recorded, whether the recording is to be started again for what remains of its
// window, and its outcome, from the time recorded over every launch compared with
// its window (never from the file's mere size).
#pragma once

#include <optional>
#include <string>

#include "scheduler/runner/RecorderSummary.h"
#include "scheduler/store/RecordingStore.h"
#include "scheduler/platform/ProcessEnd.h"

namespace schedule {

// The line the scheduler writes into a recording's log and errors before each
// launch; what a launch left is read after the last one.
inline constexpr std::string_view kLaunchMark = "velmora-schedule: launch ";

struct LaunchEnd {
    std::optional<ChildEnd> Exit;  // none when the recorder was not this process's child
    RecorderSummary Summary;
    std::string LastErrorLine;     // raw, as the recorder wrote it
    bool DiskFull = false;
    bool MeasuredFromFile = false;  // no summary: the time recorded is the file's growth
};

// Where a launch began, to measure one that died without its summary.
struct LaunchStart {
    std::optional<TimePoint> At;  // on the wall clock, as the file's modification time
    int64_t FileSize = 0;         // the file's size then
};

// What the last launch left in its log and errors files, and whether `file`'s disk is
// full. The time recorded is what the file holds: the recorder's own time less the
// stalls before its input's restarts, and never past the file's last write; a launch
// killed before its summary recorded from its start to the file's last write, when the
// file grew by the recorder's own measure of a recording.
LaunchEnd ReadLaunchEnd(const std::string& log, const std::string& errors, const std::string& file,
                        const std::optional<ChildEnd>& exit, const LaunchStart& start);

// The recording with the launch's time recorded and restarts added to its totals.
Recording CountLaunch(Recording recording, const LaunchEnd& end);

// Whether the recording is to be started again: its window is open for `remaining`,
// long enough, and the recorder was not refused its order nor stopped by a full disk.
bool ToStartAgain(const LaunchEnd& end, std::chrono::milliseconds remaining);

// A recording recorded for less than this share of its window is partial.
constexpr double kWholeShare = 0.9;

// The outcome of a counted recording: done for its whole window; partial when less
// was recorded or its input stalled; failed when nothing was. `endedBy` is the reason
// of a recording the runner ended on purpose (a person's stop, giving way to another).
Outcome FinalOutcome(const Recording& counted, const LaunchEnd& end, const Message& endedBy = {});

// The input restarts of a running recording: those counted for its earlier launches and
// those its recorder has told in its log since the last launch.
int RestartsSoFar(const Recording& running);

// "1m30s recorded of 2m, 30s missing", for the outcome's note.
Message Coverage(const Recording& counted);

}  // namespace schedule
