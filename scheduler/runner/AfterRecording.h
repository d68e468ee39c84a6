// What the runner does once a recording has ended, besides keeping its outcome: runs the
// owner's on-recorded command with the recording's facts, and tells the notify-url
// address what went wrong (a recording failed, partial, missed or that gave way, a source
// that failed, a recording begun with little free space). Neither ever holds the runner
// back: the command is watched like a recorder, the notifications go out on their own thread.
#pragma once

#include <SQLiteCpp/Database.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "scheduler/messages/Catalogue.h"
#include "scheduler/runner/AfterRecordingCommands.h"
#include "scheduler/runner/Notifier.h"
#include "scheduler/runner/RecordingFacts.h"
#include "scheduler/runner/SourceRefresh.h"

namespace schedule {

class AfterRecording {
public:
    AfterRecording(RunnerPlatform& platform, const Catalogue& texts, std::ostream& out);
    // Finishes, if not done.
    ~AfterRecording();
    AfterRecording(const AfterRecording&) = delete;
    AfterRecording& operator=(const AfterRecording&) = delete;

    // A recording's final outcome; `logPath` is its log, where the command's output goes.
    // A database error is said on the runner's output, and the recording is left without them.
    void Ended(SQLite::Database& database, const Recording& recording, const Outcome& outcome, const std::string& logPath);
    // A recording launched with less free space than min-free-space keeps.
    void LowSpace(SQLite::Database& database, const Recording& recording, const Message& warning);
    void SourcesFailed(SQLite::Database& database, const std::vector<SourceFailure>& failures);

    // The commands that ended since, to keep with their recordings (said on the output and
    // in the recordings' logs); those past their time limit are killed.
    std::vector<AfterCommandEnd> Check();
    // The earliest time limit of a command running, on the boot clock.
    std::optional<std::chrono::milliseconds> NextLimit() const { return commands_.NextLimit(); }
    bool CommandsRunning() const { return commands_.Running(); }
    // Sends what was never tried once and ends the notifications' thread. Commands running go on.
    void Finish();

private:
    void Notify(SQLite::Database& database, const std::string& event, const Message& message, const Facts& facts);
    void Report(const std::vector<std::string>& lines);

    const Catalogue& texts_;
    std::ostream& out_;
    AfterRecordingCommands commands_;
    Notifier notifier_;
    std::map<int64_t, std::string> logs_;  // of the recordings whose command runs
    bool finished_ = false;
};

}  // namespace schedule
