#include "scheduler/Runner.h"

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SQLiteCpp/Exception.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "scheduler/FreeSpace.h"
#include "scheduler/PrivateFiles.h"
#include "scheduler/ProcessIdentity.h"
#include "scheduler/RecorderCommand.h"
#include "scheduler/RecordingOutcome.h"
#include "scheduler/RecordingStore.h"
#include "scheduler/RunnerWakeups.h"
#include "scheduler/ScheduleDatabase.h"
#include "scheduler/Settings.h"
#include "scheduler/SourceRefresh.h"
#include "scheduler/SourceRefreshThread.h"
#include "scheduler/SpawnedProcess.h"
#include "scheduler/TrustedClock.h"

namespace schedule {

namespace {

// A recorder that ended early is started again no sooner than this after its launch,
// so that a source that refuses at once is not hammered.
constexpr std::chrono::seconds kStartAgainAfter{10};
// A database write that failed (busy, disk full) is tried again after this.
constexpr std::chrono::seconds kRetryAfter{5};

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
    if (!outcome.Reason.empty()) text += ": " + outcome.Reason;
    return text;
}

// An outcome with no recorder's end: only a state and a note.
Outcome Plain(RecordingState state, const std::string& note) {
    Outcome outcome;
    outcome.State = state;
    outcome.Note = note;
    return outcome;
}

std::string NewToken() {
    std::random_device random;
    std::string token;
    constexpr char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) token += kDigits[random() % 16];
    return token;
}

// Containers that stay valid when a recorder appends to them.
bool AppendsSafely(const std::string& file) {
    const std::string extension = std::filesystem::path(file).extension().string();
    for (const char* appendable : {".ts", ".m2ts", ".mts", ".mpg", ".mpeg", ".ps", ".vob"})
        if (extension == appendable) return true;
    return false;
}

ino_t InodeOf(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// One launch of a recorder being watched.
struct Watched {
    int64_t Id = 0;
    std::string Token;
    ProcessIdentity Process;
    bool Child = false;
    int Descriptor = -1;  // pidfd
    std::string File;     // this launch's
    TimePoint OrderedStop;
    std::chrono::milliseconds LaunchedAt{0};  // boot clock
};

// A recording whose recorder ended early, to start again for what remains.
struct StartAgain {
    Recording Counted;
    LaunchEnd Last;  // the reason, should it not start again
    std::chrono::milliseconds NotBefore{0};  // boot clock
};

class Runner {
public:
    Runner(const RunnerSettings& settings, std::ostream& out)
        : settings_(settings), out_(out), wakeups_(settings.DatabasePath) {
        Open();
    }
    ~Runner() {
        for (auto& [token, watched] : watched_) close(watched.Descriptor);
    }
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    int Run(const volatile std::sig_atomic_t& stopRequested) {
        // The stop signals come through only while the runner waits, so that one sent
        // while it acts ends the very next wait instead of being missed by it.
        sigset_t stops, waitMask;
        sigemptyset(&stops);
        for (const int stop : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, stop);
        pthread_sigmask(SIG_BLOCK, &stops, &waitMask);
        TimePoint now = clock_.Read(std::chrono::system_clock::now(), BootNow());
        TakeOver(now);
        while (!stopRequested) {
            now = clock_.Read(std::chrono::system_clock::now(), BootNow());
            if (settings_.Until && now >= *settings_.Until) break;
            if (!DatabaseStillAtItsPath()) return 1;
            retryAt_.reset();
            Act(now);
            if (settings_.Once && watched_.empty() && ended_.empty() && startAgain_.empty() && !retryAt_ &&
                !refresh_.Busy()) {
                const std::optional<TimePoint> next = NextWindowStart(*database_);
                if (!next || *next > now) return notWhole_ ? 1 : 0;
            }
            const Wake wake = wakeups_.Wait(Timeout(now), Descriptors(), waitMask);
            if (wake.ClockStepped) out_ << "the wall clock was set: now " << FormatLocal(Now()) << std::endl;
            databaseChanged_ = wake.DatabaseChanged;
        }
        const size_t running = watched_.size() + startAgain_.size();
        if (running > 0) out_ << running << " recording(s) go on; the next run watches them" << std::endl;
        return 0;
    }

private:
    void Open() {
        database_.emplace(OpenScheduleDatabase(settings_.DatabasePath));
        inode_ = InodeOf(settings_.DatabasePath);
    }

    // A database moved away or replaced by another file is opened again at its path.
    bool DatabaseStillAtItsPath() {
        const ino_t inode = InodeOf(settings_.DatabasePath);
        if (inode == inode_) return true;
        if (inode == 0) {
            out_ << "the database " << settings_.DatabasePath
                 << " was moved or removed; the runner ends (its recorders go on)" << std::endl;
            return false;
        }
        out_ << "the database " << settings_.DatabasePath << " was replaced; it is opened again" << std::endl;
        Open();
        // The new file may list other recordings: the recorders of the old one go on
        // unwatched, and a recorder the new one lists is taken over.
        for (auto& [token, watched] : watched_) close(watched.Descriptor);
        watched_.clear();
        ended_.clear();
        startAgain_.clear();
        TakeOver(Now());
        return true;
    }

    void Act(TimePoint now) {
        ReapEnded();
        Guarded([&] { CloseEnded(now); });
        if (databaseChanged_) Guarded([&] { FollowMovedStops(now); });
        Guarded([&] { StartAgainDue(now); });
        Guarded([&] { StartDue(now); });
        if (const std::optional<std::string> report = refresh_.TakeReport()) out_ << *report << std::flush;
        Guarded([&] {
            if (refresh_.Busy()) return;
            if (const auto refresh = NextSourceRefresh(*database_, now); refresh && *refresh <= now)
                refresh_.Start(settings_.DatabasePath, now);
        });
    }

    // A database error (busy past its time-out, a full disk) leaves things as they
    // are and is tried again shortly; the recorders go on meanwhile.
    template <typename Action>
    void Guarded(Action action) {
        try {
            action();
        } catch (const SQLite::Exception& error) {
            out_ << "database error, tried again in " << kRetryAfter.count() << " s: " << error.what() << std::endl;
            retryAt_ = BootNow() + kRetryAfter;
        }
    }

    // Recorders left by an earlier run: watched while alive (known by their launch
    // token, whatever their pid), else counted as ended.
    void TakeOver(TimePoint now) {
        for (const Recording& recording : RunningRecordings(*database_)) {
            std::optional<ProcessIdentity> process;
            if (recording.Process && IsRunning(*recording.Process) &&
                (!recording.LaunchToken || HasLaunchToken(recording.Process->Pid, *recording.LaunchToken)))
                process = recording.Process;
            else if (recording.LaunchToken)
                process = FindLaunch(*recording.LaunchToken);
            if (process) {
                Watch(recording, recording.LaunchToken.value_or(""), *process, false,
                      recording.OrderedStop.value_or(recording.WindowStop()), recording.Files.empty() ? recording.File : recording.Files.back());
                out_ << "watching " << Describe(recording) << ", still recording (pid " << process->Pid << ")" << std::endl;
            } else {
                const std::string file = recording.Files.empty() ? recording.File : recording.Files.back();
                LaunchEnded(recording, file, std::nullopt, now, std::chrono::milliseconds(0));
            }
        }
    }

    void Watch(const Recording& recording, const std::string& token, const ProcessIdentity& process, bool child,
               TimePoint orderedStop, const std::string& file) {
        const int descriptor = OpenProcessDescriptor(process.Pid);
        watched_[token] = Watched{recording.Id, token, process, child, descriptor, file, orderedStop, BootNow()};
    }

    std::vector<int> Descriptors() const {
        std::vector<int> descriptors;
        for (const auto& [token, watched] : watched_)
            if (watched.Descriptor >= 0) descriptors.push_back(watched.Descriptor);
        if (refresh_.Busy()) descriptors.push_back(refresh_.Descriptor());
        return descriptors;
    }

    // Recorders that ended are reaped at once; what they recorded is written after,
    // and kept to write again should the database refuse it for a while.
    void ReapEnded() {
        for (auto entry = watched_.begin(); entry != watched_.end();) {
            Watched& watched = entry->second;
            std::optional<ChildEnd> end;
            bool ended = false;
            if (watched.Child) {
                end = ReapIfEnded(watched.Process.Pid);
                ended = end.has_value();
            } else {
                ended = !IsRunning(watched.Process);
            }
            if (!ended) {
                ++entry;
                continue;
            }
            close(watched.Descriptor);
            ended_.push_back({watched, end});
            entry = watched_.erase(entry);
        }
    }

    void CloseEnded(TimePoint now) {
        while (!ended_.empty()) {
            const auto& [launch, end] = ended_.front();
            const std::optional<Recording> recording = FindRecording(*database_, launch.Id);
            // Removed meanwhile, or launched again by another runner: not this launch's to close.
            if (recording && recording->LaunchToken.value_or("") == launch.Token)
                LaunchEnded(*recording, launch.File, end, now, launch.LaunchedAt);
            ended_.erase(ended_.begin());
        }
    }

    // One launch ended: the recording is started again while its window is open, else closed.
    void LaunchEnded(const Recording& recording, const std::string& file, const std::optional<ChildEnd>& exit,
                     TimePoint now, std::chrono::milliseconds launchedAt) {
        const LaunchEnd end = ReadLaunchEnd(LogOf(recording), ErrorsOf(recording), file, exit);
        const Recording counted = CountLaunch(recording, end);
        if (ToStartAgain(counted, end, now)) {
            out_ << "the recorder of " << Describe(recording) << " ended "
                 << (exit && exit->Signal ? "by signal " + std::to_string(*exit->Signal)
                     : exit              ? "with exit " + std::to_string(*exit->ExitCode)
                                         : std::string("while no scheduler ran"))
                 << " before the end of its window; it starts again for what remains" << std::endl;
            startAgain_[recording.Id] = StartAgain{counted, end, launchedAt + kStartAgainAfter};
            return;
        }
        CloseAfterLastLaunch(counted, end);
    }

    // A stop moved by a newer guide or by a person is sent to the running recorder:
    // SIGUSR1 with the seconds still to record, as velmora-recorder takes it.
    void FollowMovedStops(TimePoint now) {
        for (auto& [token, watched] : watched_) {
            const std::optional<Recording> recording = FindRecording(*database_, watched.Id);
            if (!recording || recording->LaunchToken.value_or("") != token) continue;
            if (recording->WindowStop() == watched.OrderedStop) continue;
            const auto remaining = std::max<int64_t>((recording->WindowStop() - now).count(), 1);
            union sigval value {};
            value.sival_int = static_cast<int>(std::min<int64_t>(remaining, INT32_MAX));
            if (!IsRunning(watched.Process) || sigqueue(watched.Process.Pid, SIGUSR1, value) != 0) continue;
            watched.OrderedStop = recording->WindowStop();
            out_ << "moved the end of " << Describe(*recording) << " to " << FormatLocal(recording->WindowStop())
                 << std::endl;
        }
    }

    void StartAgainDue(TimePoint now) {
        const std::chrono::milliseconds boot = BootNow();
        for (auto entry = startAgain_.begin(); entry != startAgain_.end();) {
            if (entry->second.NotBefore > boot) {
                ++entry;
                continue;
            }
            const Recording counted = entry->second.Counted;
            const LaunchEnd last = entry->second.Last;
            entry = startAgain_.erase(entry);
            if (counted.WindowStop() <= now) {
                CloseAfterLastLaunch(counted, last);
                continue;
            }
            // Appending keeps a transport or program stream whole; any other container
            // gets a file of its own beside the first.
            const std::string file = AppendsSafely(counted.File) ? counted.File : RecordingWriter(*database_).UnusedFileName(counted.File);
            Launch(counted, now, file);
        }
    }

    void CloseAfterLastLaunch(const Recording& counted, const LaunchEnd& last) {
        const Outcome outcome = FinalOutcome(counted, last);
        MarkEnded(*database_, counted.Id, counted.LaunchToken, outcome);
        notWhole_ = notWhole_ || outcome.State != RecordingState::Done;
        out_ << "ended " << Describe(counted) << ": " << DescribeOutcome(outcome) << std::endl;
    }

    void StartDue(TimePoint now) {
        const int64_t maxParallel = ReadNumberSetting(*database_, "max-parallel");
        for (const Recording& recording : DueRecordings(*database_, now)) {
            if (recording.WindowStop() <= now) {
                Miss(recording);
            } else if (static_cast<int64_t>(watched_.size() + startAgain_.size()) >= maxParallel) {
                const Outcome outcome = Plain(
                    RecordingState::Conflict, "the " + std::to_string(maxParallel) + " recording(s) that can run at once (max-parallel) ran at its time");
                MarkEnded(*database_, recording.Id, recording.LaunchToken, outcome);
                notWhole_ = true;
                out_ << "conflict " << Describe(recording) << ": " << outcome.Note << std::endl;
            } else {
                Launch(recording, now, recording.File);
            }
        }
    }

    std::string LogOf(const Recording& recording) const {
        return settings_.LogFolder + "/recording-" + std::to_string(recording.Id) + ".log";
    }
    std::string ErrorsOf(const Recording& recording) const {
        return settings_.LogFolder + "/recording-" + std::to_string(recording.Id) + ".errors";
    }

    // The state is written first: a recorder only runs for a recording marked
    // running under its launch's token, and one launch at a time can hold it.
    void Launch(const Recording& recording, TimePoint now, const std::string& file) {
        const std::string folder = std::filesystem::path(file).parent_path().string();
        // It starts all the same: what fits may be all there is of the broadcast.
        const std::string spaceWarning =
            LowSpaceWarning(FreeSpaceAt(folder), ReadNumberSetting(*database_, "min-free-space"), folder);
        const LaunchClaim launch{NewToken(), recording.WindowStop(), LogOf(recording), file, spaceWarning};
        MakePrivateFolders(settings_.LogFolder);
        if (!ClaimLaunch(*database_, recording, launch)) return;
        Recording launched = recording;
        launched.LaunchToken = launch.Token;
        const RecorderOrder order{recording.Address, file, recording.Title, recording.ChannelName, recording.Profile,
                                  recording.ProfilesFile, recording.WindowStop() - now};
        const std::string mark = std::string(kLaunchMark) + FormatLocal(Now()) + " " + settings_.Recorder + " for " +
                                 Describe(recording) + "\n";
        pid_t pid = 0;
        try {
            // A recorder's log may say what the owner records: for the owner alone.
            MakePrivateFileIfMissing(LogOf(recording));
            MakePrivateFileIfMissing(ErrorsOf(recording));
            std::ofstream(LogOf(recording), std::ios::app) << mark;
            std::ofstream(ErrorsOf(recording), std::ios::app) << mark;
            std::filesystem::create_directories(std::filesystem::path(file).parent_path());
            pid = SpawnWithLog(settings_.Recorder, RecorderArguments(order), LogOf(recording), ErrorsOf(recording),
                               {std::string(kLaunchVariable) + "=" + launch.Token});
        } catch (const std::exception& error) {
            std::ofstream(ErrorsOf(recording), std::ios::app) << error.what() << '\n';
            Outcome outcome = Plain(RecordingState::Failed, "");
            outcome.RecordedMs = recording.RecordedMs;
            outcome.Reason = std::string("the recorder could not be started: ") + error.what();
            MarkEnded(*database_, recording.Id, launch.Token, outcome);
            notWhole_ = true;
            out_ << "could not start " << Describe(recording) << ": " << error.what() << std::endl;
            return;
        }
        const ProcessIdentity process = IdentifyProcess(pid).value_or(ProcessIdentity{pid, 0});
        Watch(launched, launch.Token, process, true, recording.WindowStop(), file);
        out_ << "started " << Describe(recording) << " (pid " << pid << ") into " << file << std::endl;
        if (!spaceWarning.empty()) out_ << "warning: " << Describe(recording) << ": " << spaceWarning << std::endl;
        // Should this write fail, the recorder is still known by its launch token.
        RecordProcess(*database_, recording.Id, launch.Token, process);
    }

    void Miss(const Recording& recording) {
        MarkEnded(*database_, recording.Id, recording.LaunchToken,
                  Plain(RecordingState::Missed, "its time passed while no scheduler ran"));
        notWhole_ = true;
        out_ << "missed " << Describe(recording) << std::endl;
    }

    // Until the next thing to do: a window's start, a recorder to start again, a
    // database write to try again, a clock step to believe, the --until time.
    std::optional<std::chrono::milliseconds> Timeout(TimePoint now) {
        const std::chrono::milliseconds boot = BootNow();
        std::optional<std::chrono::milliseconds> timeout;
        const auto Consider = [&](std::chrono::milliseconds wait) {
            wait = std::max(wait, std::chrono::milliseconds(0));
            if (!timeout || wait < *timeout) timeout = wait;
        };
        try {
            if (const std::optional<TimePoint> next = NextWindowStart(*database_)) Consider(*next - now);
            // A refresh under way wakes the runner when it ends.
            if (const std::optional<TimePoint> refresh = refresh_.Busy() ? std::nullopt : NextSourceRefresh(*database_, now))
                Consider(*refresh - now);
        } catch (const SQLite::Exception& error) {
            out_ << "database error, tried again in " << kRetryAfter.count() << " s: " << error.what() << std::endl;
            Consider(kRetryAfter);
        }
        for (const auto& [id, again] : startAgain_) Consider(again.NotBefore - boot);
        if (retryAt_) Consider(*retryAt_ - boot);
        if (const auto believed = clock_.StepBelievedAt()) Consider(*believed - boot);
        if (settings_.Until) Consider(*settings_.Until - now);
        return timeout;
    }

    const RunnerSettings& settings_;
    std::ostream& out_;
    RunnerWakeups wakeups_;
    std::optional<SQLite::Database> database_;
    ino_t inode_ = 0;
    TrustedClock clock_;
    std::map<std::string, Watched> watched_;  // by launch token
    std::vector<std::pair<Watched, std::optional<ChildEnd>>> ended_;
    std::map<int64_t, StartAgain> startAgain_;
    std::optional<std::chrono::milliseconds> retryAt_;
    bool databaseChanged_ = true;
    bool notWhole_ = false;
    SourceRefreshThread refresh_;
};

}  // namespace

int RunSchedule(const RunnerSettings& settings, std::ostream& out, const volatile std::sig_atomic_t& stopRequested) {
    Runner runner(settings, out);
    return runner.Run(stopRequested);
}

}  // namespace schedule
