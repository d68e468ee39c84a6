#include "scheduler/Runner.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "scheduler/RecorderCommand.h"
#include "scheduler/RecordingOutcome.h"
#include "scheduler/RecordingStore.h"
#include "scheduler/SourceRefresh.h"
#include "scheduler/SpawnedProcess.h"

namespace schedule {

namespace {

std::string Describe(const Recording& recording) {
    // Appended rather than concatenated, which GCC 12 wrongly warns about.
    std::string text = "#";
    text.append(std::to_string(recording.Id)).append(" ").append(recording.ChannelName).append(" - ");
    return text.append(recording.Title);
}

std::string DescribeOutcome(const Outcome& outcome) {
    std::string text(StateName(outcome.State));
    if (outcome.ExitStatus) text += ", exit " + std::to_string(*outcome.ExitStatus);
    if (outcome.Size) text += ", " + std::to_string(*outcome.Size) + " bytes";
    if (outcome.Restarts) text += ", " + std::to_string(*outcome.Restarts) + " restarts";
    if (!outcome.Note.empty()) text += " (" + outcome.Note + ")";
    return text;
}

class Runner {
public:
    Runner(SQLite::Database& database, const RunnerSettings& settings, std::ostream& out)
        : database_(database), settings_(settings), out_(out) {}

    // Recorders left by an earlier run: watched if alive, else their recording is
    // started again while its time is open, else closed with what its log tells.
    void TakeOver(TimePoint now) {
        for (const Recording& recording : PendingRecordings(database_)) {
            if (recording.State != RecordingState::Running) continue;
            if (recording.Process && IsRunning(*recording.Process)) {
                adopted_[recording.Id] = *recording.Process;
                out_ << "watching " << Describe(recording) << ", still recording (pid " << recording.Process->Pid << ")"
                     << std::endl;
            } else if (now < recording.WindowStop()) {
                MarkScheduledAgain(database_, recording.Id, "its recorder ended with an earlier scheduler run");
            } else {
                Close(recording, std::nullopt);
            }
        }
    }

    void Tick(TimePoint now) {
        for (auto child = children_.begin(); child != children_.end();) {
            const auto end = ReapIfEnded(child->second);
            if (!end) {
                ++child;
                continue;
            }
            if (auto recording = FindRecording(database_, child->first)) Close(*recording, end);
            child = children_.erase(child);
        }
        for (auto watched = adopted_.begin(); watched != adopted_.end();) {
            if (IsRunning(watched->second)) {
                ++watched;
                continue;
            }
            if (auto recording = FindRecording(database_, watched->first)) Close(*recording, std::nullopt);
            watched = adopted_.erase(watched);
        }
        for (const Recording& recording : PendingRecordings(database_)) {
            if (recording.State != RecordingState::Scheduled || recording.WindowStart() > now) continue;
            if (recording.WindowStop() <= now)
                Miss(recording);
            else
                Launch(recording);
        }
    }

    bool Idle() {
        if (!children_.empty() || !adopted_.empty()) return false;
        for (const Recording& recording : PendingRecordings(database_))
            if (recording.State == RecordingState::Scheduled || recording.State == RecordingState::Running) return false;
        return true;
    }

    void ReportLeftRunning() {
        const size_t running = children_.size() + adopted_.size();
        if (running > 0) out_ << running << " recording(s) go on; the next run watches them" << std::endl;
    }

private:
    void Launch(const Recording& recording) {
        const std::string log = settings_.LogFolder + "/recording-" + std::to_string(recording.Id) + ".log";
        const RecorderOrder order{recording.Address, recording.File, recording.Title, recording.ChannelName,
                                  recording.Profile, recording.ProfilesFile, recording.WindowStart(),
                                  recording.WindowStop()};
        try {
            std::filesystem::create_directories(settings_.LogFolder);
            std::filesystem::create_directories(std::filesystem::path(recording.File).parent_path());
            std::ofstream(log, std::ios::app) << "velmora-schedule: " << FormatLocal(Now()) << " starts "
                                              << settings_.Recorder << " for " << Describe(recording) << std::endl;
            const pid_t pid = SpawnWithLog(settings_.Recorder, RecorderArguments(order), log);
            const ProcessIdentity process = IdentifyProcess(pid).value_or(ProcessIdentity{pid, 0});
            MarkLaunched(database_, recording.Id, process, log);
            children_[recording.Id] = pid;
            out_ << "started " << Describe(recording) << " (pid " << pid << ") into " << recording.File << std::endl;
        } catch (const std::exception& error) {
            std::ofstream(log, std::ios::app) << error.what() << '\n';
            Outcome outcome{RecordingState::Failed, std::nullopt, std::nullopt, std::nullopt, error.what()};
            MarkEnded(database_, recording.Id, outcome);
            out_ << "could not start " << Describe(recording) << ": " << error.what() << std::endl;
        }
    }

    void Miss(const Recording& recording) {
        MarkEnded(database_, recording.Id,
                  {RecordingState::Missed, std::nullopt, std::nullopt, std::nullopt, "its time passed while no scheduler ran"});
        out_ << "missed " << Describe(recording) << std::endl;
    }

    void Close(const Recording& recording, const std::optional<ChildEnd>& end) {
        const Outcome outcome = OutcomeOf(recording, end);
        MarkEnded(database_, recording.Id, outcome);
        out_ << "ended " << Describe(recording) << ": " << DescribeOutcome(outcome) << std::endl;
    }

    SQLite::Database& database_;
    const RunnerSettings& settings_;
    std::ostream& out_;
    std::map<int64_t, pid_t> children_;
    std::map<int64_t, ProcessIdentity> adopted_;
};

}  // namespace

void RunSchedule(SQLite::Database& database, const RunnerSettings& settings, std::ostream& out,
                 const volatile std::sig_atomic_t& stopRequested) {
    Runner runner(database, settings, out);
    runner.TakeOver(Now());
    while (!stopRequested) {
        const TimePoint now = Now();
        if (settings.Until && now >= *settings.Until) break;
        if (const auto refresh = NextSourceRefresh(database, now); refresh && *refresh <= now)
            RefreshDueSources(database, now, out);
        runner.Tick(now);
        if (settings.Once && runner.Idle()) return;
        std::this_thread::sleep_for(settings.Tick);
    }
    runner.ReportLeftRunning();
}

}  // namespace schedule
