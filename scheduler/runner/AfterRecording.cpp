/*
 * Turns the runner's reports of ended recordings, low free space and failed sources into
 * notifications to the notify-url setting, and starts the on-recorded command through
 * AfterRecordingCommands. Check must be called again and again: it collects the commands that
 * ended, appends each outcome to its recording's log after the mark written at the start, and
 * prints the notifier's reports. Finish runs only once, even though the destructor calls it too;
 * it hands over the notifier's last reports and leaves running commands alone.
 */
#include "scheduler/runner/AfterRecording.h"

#include <SQLiteCpp/Exception.h>

#include <filesystem>
#include <fstream>
#include <utility>

#include "scheduler/platform/PrivateFiles.h"
#include "scheduler/runner/NotificationPost.h"
#include "scheduler/runner/Notifications.h"
#include "scheduler/store/AiringSubTitle.h"
#include "scheduler/store/Settings.h"

namespace schedule {

namespace {

// The mark before and after the command's output in a recording's log.
constexpr const char* kAfterMark = "velmora-schedule: on-recorded ";

// Recordings are named by id on the output, as "#42".
std::string Describe(int64_t id) { return "#" + std::to_string(id); }

}  // namespace

AfterRecording::AfterRecording(RunnerPlatform& platform, const Catalogue& texts, std::ostream& out)
    : texts_(texts), out_(out), commands_(platform), notifier_(PostNotification, NotificationRetrySchedule()) {}

AfterRecording::~AfterRecording() { Finish(); }

// The notification goes out before the command is set up, so a recording is told about even when
// no on-recorded command is set.
void AfterRecording::Ended(SQLite::Database& database, const Recording& recording, const Outcome& outcome,
                           const std::string& logPath) {
    try {
        const Facts facts = RecordingFacts(recording, outcome, AiringSubTitle(database, recording), texts_);
        if (const std::optional<std::string> event = RecordingEvent(outcome))
            Notify(database, *event, RecordingEventMessage(*event, recording, ReasonTold(outcome)), facts);
        const std::vector<std::string> program = ReadProgramSetting(database, "on-recorded");
        if (program.empty()) return;
        // The limit, in seconds, comes from on-recorded-max; AfterRecordingCommands turns it into
        // a kill time.
        const std::chrono::seconds limit(ReadNumberSetting(database, "on-recorded-max"));
        MakePrivateFolders(std::filesystem::path(logPath).parent_path().string());
        MakePrivateFileIfMissing(logPath);
        // The folder and log are made first so this append has somewhere to go. The mark separates
        // the command's output from the recording's own.
        std::ofstream(logPath, std::ios::app) << kAfterMark << "starts " << program.front() << '\n';
        // The log path is kept before Start, so a command that could not be spawned still gets its
        // outcome written to this log by Check.
        logs_[recording.Id] = logPath;
        commands_.Start({recording.Id, program, FactsEnvironment(facts), logPath, limit});
        out_ << "on-recorded started for " << Describe(recording.Id) << ": " << program.front() << std::endl;
    } catch (const SQLite::Exception& error) {
        out_ << "nothing run nor told after " << Describe(recording.Id) << ": database error: " << error.what() << std::endl;
    } catch (const std::system_error& error) {
        out_ << "on-recorded not run for " << Describe(recording.Id) << ": " << error.what() << std::endl;
    }
}

void AfterRecording::LowSpace(SQLite::Database& database, const Recording& recording, const Message& warning) {
    try {
        // An Outcome marked Running stands for a recording still under way, and its facts carry
        // the warning as their reason.
        Outcome running;
        running.State = RecordingState::Running;
        running.Reason = warning;
        Notify(database, "low-free-space", RecordingEventMessage("low-free-space", recording, warning),
               RecordingFacts(recording, running, AiringSubTitle(database, recording), texts_));
    } catch (const SQLite::Exception& error) {
        out_ << "low free space not told: database error: " << error.what() << std::endl;
    }
}

void AfterRecording::SourcesFailed(SQLite::Database& database, const std::vector<SourceFailure>& failures) {
    // One try covers the whole loop: a database error stops the failures after it from being told.
    try {
        for (const SourceFailure& failure : failures) {
            const Message message{"notify.source-failed",
                                  {{"kind", failure.Kind}, {"location", failure.Location}},
                                  {Verbatim(failure.Error)}};
            Notify(database, "source-failed", message,
                   {{"id", std::to_string(failure.Id)},
                    {"kind", failure.Kind},
                    {"location", failure.Location},
                    {"reason", failure.Error}});
        }
    } catch (const SQLite::Exception& error) {
        out_ << "failed sources not told: database error: " << error.what() << std::endl;
    }
}

void AfterRecording::Notify(SQLite::Database& database, const std::string& event, const Message& message,
                            const Facts& facts) {
    // The setting is read for each event, so an empty notify-url turns notifications off and a
    // change applies from the next event.
    const std::string address = ReadSetting(database, "notify-url");
    if (address.empty()) return;
    notifier_.Post({address, NotificationBody(event, texts_.Render(message), facts)});
}

std::vector<AfterCommandEnd> AfterRecording::Check() {
    std::vector<AfterCommandEnd> ended = commands_.Check();
    // Each outcome is rendered once, appended to the log and printed. Its log entry is then
    // dropped, so logs_ holds only commands still running.
    for (const AfterCommandEnd& end : ended) {
        const std::string told = texts_.Render(end.Outcome);
        if (const auto log = logs_.find(end.RecordingId); log != logs_.end()) {
            std::ofstream(log->second, std::ios::app) << kAfterMark << told << '\n';
            logs_.erase(log);
        }
        out_ << Describe(end.RecordingId) << ": " << told << std::endl;
    }
    // Reports from the notifier's thread are collected here as well, so they reach the output
    // between events.
    Report(notifier_.TakeReports());
    return ended;
}

void AfterRecording::Report(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) out_ << line << std::endl;
}

void AfterRecording::Finish() {
    // std::exchange sets the flag and returns its old value, so the destructor after an explicit
    // Finish does nothing.
    if (std::exchange(finished_, true)) return;
    Report(notifier_.Finish());
    if (commands_.Running()) out_ << "the on-recorded commands still running go on" << std::endl;
}

}  // namespace schedule
