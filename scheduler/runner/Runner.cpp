#include "scheduler/runner/Runner.h"

#include <sqlite3.h>

#include <SQLiteCpp/Exception.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>

#include "scheduler/planning/Conflicts.h"
#include "scheduler/runner/AfterRecording.h"
#include "scheduler/store/DatabaseTrouble.h"
#include "scheduler/runner/FreeSpace.h"
#include "scheduler/runner/PendingWrites.h"
#include "scheduler/platform/PrivateFiles.h"
#include "scheduler/platform/RecordingFile.h"
#include "scheduler/planning/RecorderCommand.h"
#include "scheduler/runner/RecordingOutcome.h"
#include "scheduler/store/RecordingStore.h"
#include "scheduler/store/ScheduleDatabase.h"
#include "scheduler/store/Settings.h"
#include "scheduler/runner/SourceRefresh.h"
#include "scheduler/runner/SourceRefreshThread.h"
#include "scheduler/runner/TrustedClock.h"
#include "scheduler/usecases/Keeping.h"

namespace schedule {

namespace {

// A recorder that ended early is started again no sooner than this after its launch,
// so that a source that refuses at once is not hammered.
constexpr std::chrono::seconds kStartAgainAfter{10};
// A database write that failed (busy, disk full) is tried again after this.
constexpr std::chrono::seconds kRetryAfter{5};
// A recorder that died may leave its file locked for a moment (a child process of
// its still holding it): its restart looks again after this.
constexpr std::chrono::milliseconds kFileLockLookAgain{200};
// While recorders run, the free space is looked at this often; else the keeping by days
// is carried out at least this often.
constexpr std::chrono::seconds kSpaceLookEvery{15};
constexpr std::chrono::hours kKeepingEvery{1};
// The reason kept with a recording a person stopped.
const Message kStoppedByYou{"reason.stopped-by-you", {}, {}};

std::string Describe(const Recording& recording) {
    // Appended rather than concatenated, which GCC 12 wrongly warns about.
    std::string text = "#";
    text.append(std::to_string(recording.Id)).append(" ").append(recording.ChannelName).append(" - ");
    return text.append(recording.Title);
}

std::string DescribeOutcome(const Outcome& outcome, const Catalogue& texts) {
    std::string text(StateName(outcome.State));
    if (outcome.ExitStatus) text += ", exit " + std::to_string(*outcome.ExitStatus);
    if (outcome.Size) text += ", " + std::to_string(*outcome.Size) + " bytes";
    if (outcome.Restarts) text += ", " + std::to_string(*outcome.Restarts) + " restarts";
    if (!outcome.Note.Empty()) text += " (" + texts.Render(outcome.Note) + ")";
    if (!outcome.Reason.Empty()) text += ": " + texts.Render(outcome.Reason);
    return text;
}

// An outcome with no recorder's end: only a state and a note.
Outcome Plain(RecordingState state, const Message& note) {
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

int64_t SizeOf(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<int64_t>(size);
}

// One launch of a recorder being watched.
struct Watched {
    int64_t Id = 0;
    std::string Token;
    RecorderHandle Recorder = 0;
    ProcessIdentity Process;
    std::string File;     // this launch's
    TimePoint OrderedStop;
    std::chrono::milliseconds LaunchedAt{0};  // boot clock
    LaunchStart Start;    // wall clock and the file's size, to measure a launch that left no summary
    Message EndedBy;  // set when the runner ends it on purpose: why
};

// A recording whose recorder ended early, to start again for what remains.
struct StartAgain {
    Recording Counted;
    LaunchEnd Last;  // the reason, should it not start again
    std::chrono::milliseconds NotBefore{0};  // boot clock
};

class Runner {
public:
    Runner(const RunnerSettings& settings, RunnerPlatform& platform, std::ostream& out)
        : settings_(settings), platform_(platform), out_(out) {
        Open();
    }
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    int Run(const volatile std::sig_atomic_t& stopRequested) {
        TimePoint now = clock_.Read(std::chrono::system_clock::now(), platform_.BootNow());
        TakeOver(now);
        while (!stopRequested) {
            now = clock_.Read(std::chrono::system_clock::now(), platform_.BootNow());
            if (settings_.Until && now >= *settings_.Until) break;
            if (!DatabaseStillAtItsPath()) return 1;
            retryAt_.reset();
            Act(now);
            ClearTroubleAfterAGoodPass();
            if (settings_.Once && watched_.empty() && ended_.empty() && startAgain_.empty() && pending_.Empty() &&
                !retryAt_ && !refresh_.Busy() && !after_.CommandsRunning()) {
                const std::optional<TimePoint> next = NextWindowStart(*database_);
                if (!next || *next > now) return notWhole_ ? 1 : 0;
            }
            const Wake wake = platform_.Wait(Timeout(now), refresh_.Busy() ? &refresh_.Done() : nullptr);
            if (wake.ClockStepped) Log({"runner.clock-set", {{"now", FormatLocal(Now())}}});
            if (wake.DatabaseChanged) databaseChanged_ = true;
        }
        const size_t running = watched_.size() + startAgain_.size();
        if (running > 0) Log({"runner.recordings-go-on", {{"count", std::to_string(running)}}});
        after_.Finish();
        if (!pending_.Empty()) Log({"runner.changes-not-written", {{"count", std::to_string(pending_.Size())}}});
        return 0;
    }

private:
    // A line of the log, in the runner's language.
    void Log(const Message& said) { out_ << settings_.Texts.Render(said) << std::endl; }

    void Open() {
        database_.emplace(OpenScheduleDatabase(settings_.DatabasePath));
        identity_ = IdentityOfPath(settings_.DatabasePath);
    }

    // A database moved away or replaced by another file is opened again at its path,
    // under its own runner lock. The lock of the file replaced is kept: closing a
    // descriptor of a file drops the fcntl locks SQLite holds on it in this process.
    bool DatabaseStillAtItsPath() {
        const std::optional<FileIdentity> identity = IdentityOfPath(settings_.DatabasePath);
        if (identity == identity_) return true;
        if (!identity) {
            Log({"runner.database-moved", {{"database", settings_.DatabasePath}}});
            return false;
        }
        Log({"runner.database-replaced", {{"database", settings_.DatabasePath}}});
        try {
            replacementLocks_.emplace_back(settings_.DatabasePath);
        } catch (const std::runtime_error& error) {
            Log({"runner.ends", {{"error", error.what()}}});
            return false;
        }
        // The file replaced shares its write-ahead log and its shared memory with the new one,
        // by their names. Closed now, its connection would drop this process's locks on that
        // memory (fcntl locks go with any descriptor of the file), and another process could
        // then reset it under the new connection; closed last, it would checkpoint the new
        // file's log into the old file and delete it. So it stays open, never checkpoints, and
        // is closed after the new one.
        sqlite3_db_config(database_->getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        replaced_.push_back(std::move(*database_));
        database_.reset();
        Open();
        // The new file may list other recordings: the recorders of the old one go on
        // unwatched, and a recorder the new one lists is taken over.
        for (const auto& [token, watched] : watched_) platform_.Forget(watched.Recorder);
        watched_.clear();
        ended_.clear();
        startAgain_.clear();
        pending_.Clear();
        deadlines_.clear();
        TakeOver(Now());
        return true;
    }

    void Act(TimePoint now) {
        ReapEnded();
        KeepAfterCommandEnds();
        Guarded([&] { pending_.TryAgain(); });
        Guarded([&] { CloseEnded(now); });
        if (databaseChanged_) Guarded([&] {
            FollowChanges(now);
            databaseChanged_ = false;
        });
        Guarded([&] { StartAgainDue(now); });
        Guarded([&] { KeepTidy(now); });
        Guarded([&] { StartDue(now); });
        if (const std::optional<std::string> report = refresh_.TakeReport()) {
            out_ << *report << std::flush;
            after_.SourcesFailed(*database_, refresh_.TakeFailures());
        }
        Guarded([&] {
            if (refresh_.Busy()) return;
            if (const auto refresh = NextSourceRefresh(*database_, now); refresh && *refresh <= now)
                refresh_.Start(settings_.DatabasePath, now, settings_.Texts);
        });
    }

    void KeepAfterCommandEnds() {
        for (const AfterCommandEnd& end : after_.Check())
            Write(end.RecordingId, [this, end] { KeepAfterOutcome(*database_, end.RecordingId, end.ExitStatus, end.Outcome); });
    }

    void TryAgainSoon(const SQLite::Exception& error) {
        ReportDatabaseError(error);
        retryAt_ = platform_.BootNow() + kRetryAfter;
    }

    // Said on the runner's output and kept beside the database, where list and the page
    // show it until a pass gets through again.
    void ReportDatabaseError(const SQLite::Exception& error) {
        Log({"runner.database-error", {{"seconds", std::to_string(kRetryAfter.count())}, {"error", error.what()}}});
        try {
            KeepDatabaseTrouble(settings_.DatabasePath, {Now(), error.what()});
            troubleKept_ = true;
        } catch (const std::runtime_error& keeping) {
            out_ << keeping.what() << std::endl;
        }
    }

    // After a pass with no database error: a trouble kept earlier, by this runner or the
    // one before it, is over.
    void ClearTroubleAfterAGoodPass() {
        if (retryAt_ || !troubleKept_) return;
        try {
            ClearDatabaseTrouble(settings_.DatabasePath);
            troubleKept_ = false;
        } catch (const std::runtime_error& clearing) {
            out_ << clearing.what() << std::endl;
        }
    }

    // A database error (busy past its time-out, a full disk) leaves things as they
    // are and is tried again shortly; the recorders go on meanwhile.
    template <typename Action>
    void Guarded(Action action) {
        try {
            action();
        } catch (const SQLite::Exception& error) {
            TryAgainSoon(error);
        }
    }

    // A write about recording `id` that must happen: now, or kept and tried again until done.
    void Write(int64_t id, std::function<void()> write) {
        if (const std::optional<SQLite::Exception> refusal = pending_.Write(id, std::move(write))) TryAgainSoon(*refusal);
    }

    // Recorders left by an earlier run: watched while alive (known by their launch
    // token, whatever their pid), else counted as ended.
    void TakeOver(TimePoint now) {
        for (const Recording& recording : RunningRecordings(*database_)) {
            std::optional<ProcessIdentity> process;
            if (recording.Process && platform_.StillLaunched(*recording.Process, recording.LaunchToken))
                process = recording.Process;
            else if (recording.LaunchToken)
                process = platform_.FindLaunch(*recording.LaunchToken);
            const std::string file = recording.Files.empty() ? recording.File : recording.Files.back();
            const LaunchStart start{recording.LaunchedAt, 0};
            if (process) {
                Watch(recording, recording.LaunchToken.value_or(""), platform_.Adopt(*process),
                      recording.OrderedStop.value_or(recording.WindowStop()), file, start);
                Log({"runner.watching", {{"recording", Describe(recording)}, {"pid", std::to_string(process->Pid)}}});
            } else {
                LaunchEnded(recording, file, std::nullopt, now, std::chrono::milliseconds(0), start,
                            recording.StopRequested ? kStoppedByYou : Message{});
            }
        }
    }

    void Watch(const Recording& recording, const std::string& token, RecorderHandle recorder, TimePoint orderedStop,
               const std::string& file, const LaunchStart& start) {
        watched_[token] = Watched{recording.Id,       token, recorder, platform_.Identity(recorder), file, orderedStop,
                                  platform_.BootNow(), start, ""};
    }

    // Recorders that ended are reaped at once; what they recorded is written after,
    // and kept to write again should the database refuse it for a while.
    void ReapEnded() {
        for (auto entry = watched_.begin(); entry != watched_.end();) {
            Watched& watched = entry->second;
            const std::optional<RecorderEnd> end = platform_.Ended(watched.Recorder);
            if (!end) {
                ++entry;
                continue;
            }
            ended_.push_back({watched, end->Exit});
            entry = watched_.erase(entry);
        }
    }

    void CloseEnded(TimePoint now) {
        while (!ended_.empty()) {
            const auto& [launch, end] = ended_.front();
            const std::optional<Recording> recording = FindRecording(*database_, launch.Id);
            // Removed meanwhile, or launched again by another runner: not this launch's to close.
            if (recording && recording->LaunchToken.value_or("") == launch.Token)
                LaunchEnded(*recording, launch.File, end, now, launch.LaunchedAt, launch.Start,
                            recording->StopRequested ? kStoppedByYou : launch.EndedBy);
            ended_.erase(ended_.begin());
        }
    }

    // What is left of a recording's window. Its stop is an instant fixed when it was
    // added; once launched, the window also ends at the same instant measured on the
    // boot clock, so that a wall clock set back meanwhile never stretches it.
    std::chrono::milliseconds Remaining(const Recording& recording, TimePoint now) const {
        std::chrono::milliseconds left = recording.WindowStop() - now;
        if (const auto deadline = deadlines_.find(recording.Id); deadline != deadlines_.end())
            left = std::min(left, deadline->second - platform_.BootNow());
        return left;
    }

    void FixDeadline(const Recording& recording, TimePoint now) {
        deadlines_[recording.Id] = platform_.BootNow() + std::chrono::milliseconds(recording.WindowStop() - now);
    }

    // A stop moved by a person or a guide moves the deadline by as much, whatever the wall clock says.
    void MoveDeadline(int64_t id, std::chrono::seconds by) {
        if (const auto deadline = deadlines_.find(id); deadline != deadlines_.end()) deadline->second += by;
    }

    // One launch ended: the recording is started again while its window is open, else
    // closed. One the runner ended on purpose (`endedBy`) is closed, never started again.
    void LaunchEnded(const Recording& recording, const std::string& file, const std::optional<ChildEnd>& exit,
                     TimePoint now, std::chrono::milliseconds launchedAt, const LaunchStart& start,
                     const Message& endedBy) {
        const LaunchEnd end = ReadLaunchEnd(LogOf(recording), ErrorsOf(recording), file, exit, start);
        const Recording counted = CountLaunch(recording, end);
        if (endedBy.Empty() && ToStartAgain(end, Remaining(counted, now))) {
            out_ << "the recorder of " << Describe(recording) << " ended "
                 << (exit && exit->Signal ? "by signal " + std::to_string(*exit->Signal)
                     : exit              ? "with exit " + std::to_string(*exit->ExitCode)
                                         : std::string("while no scheduler ran"))
                 << " before the end of its window; it starts again for what remains" << std::endl;
            startAgain_[recording.Id] = StartAgain{counted, end, launchedAt + kStartAgainAfter};
            return;
        }
        CloseAfterLastLaunch(counted, end, endedBy);
    }

    // Ends a recorder now on the runner's own decision; the file is finished and kept.
    void EndOnPurpose(Watched& watched, const Message& why) {
        if (!watched.EndedBy.Empty()) return;
        watched.EndedBy = why;
        platform_.Stop(watched.Recorder);
    }

    // What other commands and the page changed: a recording removed (its recorder, even
    // one just launched, is ended), stopped by a person (ended and kept), or whose stop
    // moved, by a newer guide or a person (SIGUSR1 with the seconds still to record, as
    // velmora-recorder takes it).
    void FollowChanges(TimePoint now) {
        for (auto& [token, watched] : watched_) {
            const std::optional<Recording> recording = FindRecording(*database_, watched.Id);
            if (!recording || recording->LaunchToken.value_or("") != token) {
                if (watched.EndedBy.Empty())
                    Log({"runner.removed-stopped", {{"pid", std::to_string(watched.Process.Pid)}, {"id", std::to_string(watched.Id)}}});
                EndOnPurpose(watched, Message{"reason.removed", {}, {}});
                continue;
            }
            if (recording->StopRequested) {
                if (watched.EndedBy.Empty())
                    Log({recording->RemovalRequested ? "runner.removing-as-asked" : "runner.stopping-as-asked",
                         {{"recording", Describe(*recording)}}});
                EndOnPurpose(watched, kStoppedByYou);
                continue;
            }
            if (recording->WindowStop() == watched.OrderedStop) continue;
            if (!platform_.MoveStop(watched.Recorder, recording->WindowStop() - now)) continue;
            MoveDeadline(recording->Id, recording->WindowStop() - watched.OrderedStop);
            watched.OrderedStop = recording->WindowStop();
            // Kept, so that a runner taking this recorder over knows what it was told.
            Write(recording->Id, [this, id = recording->Id, token = watched.Token, stop = watched.OrderedStop] {
                KeepOrderedStop(*database_, id, token, stop);
            });
            Log({"runner.end-moved", {{"recording", Describe(*recording)}, {"stop", FormatLocal(recording->WindowStop())}}});
        }
        for (auto entry = startAgain_.begin(); entry != startAgain_.end();) {
            const std::optional<Recording> recording = FindRecording(*database_, entry->first);
            if (recording && recording->LaunchToken == entry->second.Counted.LaunchToken && !recording->StopRequested) {
                ++entry;
                continue;
            }
            if (recording && recording->StopRequested)
                CloseAfterLastLaunch(entry->second.Counted, entry->second.Last, kStoppedByYou);
            entry = startAgain_.erase(entry);
        }
    }

    void StartAgainDue(TimePoint now) {
        const std::chrono::milliseconds boot = platform_.BootNow();
        for (auto entry = startAgain_.begin(); entry != startAgain_.end();) {
            StartAgain& again = entry->second;
            if (again.NotBefore > boot) {
                ++entry;
                continue;
            }
            // The window as it is now: a newer guide or a person may have moved its stop.
            const std::optional<Recording> stored = FindRecording(*database_, entry->first);
            if (!stored || stored->LaunchToken != again.Counted.LaunchToken) {
                entry = startAgain_.erase(entry);
                continue;
            }
            MoveDeadline(entry->first, stored->WindowStop() - again.Counted.WindowStop());
            again.Counted.Stop = stored->Stop;
            again.Counted.Post = stored->Post;
            const Recording& counted = again.Counted;
            // Appending keeps a transport or program stream whole; any other container
            // gets a file of its own beside the first.
            const std::string file = AppendsSafely(counted.File) ? counted.File : RecordingWriter(*database_).UnusedFileName(counted.File);
            if (stored->StopRequested) {
                CloseAfterLastLaunch(counted, again.Last, kStoppedByYou);
            } else if (Remaining(counted, now) <= std::chrono::milliseconds(0)) {
                CloseAfterLastLaunch(counted, again.Last, {});
            } else if (FileLockedByARecorder(file)) {
                again.NotBefore = boot + kFileLockLookAgain;
                ++entry;
                continue;
            } else if (const std::optional<Message> replaced =
                           ReplacedSince(file, file == counted.File ? counted.FileKept : std::nullopt)) {
                // Kept as it was recorded so far: nothing is appended to another file.
                CloseAfterLastLaunch(counted, again.Last, *replaced);
            } else {
                // Kept until launched: a launch the database refuses for now is tried again.
                Launch(counted, now, file);
            }
            entry = startAgain_.erase(entry);
        }
    }

    void CloseAfterLastLaunch(const Recording& counted, const LaunchEnd& last, const Message& endedBy) {
        const Outcome outcome = FinalOutcome(counted, last, endedBy);
        const std::optional<std::string> token = counted.LaunchToken;
        Write(counted.Id, [this, id = counted.Id, token, outcome] { MarkEnded(*database_, id, token, outcome); });
        after_.Ended(*database_, counted, outcome, LogOf(counted));
        deadlines_.erase(counted.Id);
        notWhole_ = notWhole_ || outcome.State != RecordingState::Done;
        out_ << "ended " << Describe(counted) << ": " << DescribeOutcome(outcome, settings_.Texts) << std::endl;
    }

    // The keeping the person chose, before recordings start and while they run: deletes
    // what goes, on the disks where recordings are written or about to be, and plans again
    // the episodes that ended failed or partial since the last time.
    void KeepTidy(TimePoint now) {
        std::vector<DiskSpace> disks;
        const auto Measure = [&disks](const std::string& file) {
            if (const std::optional<DiskSpace> disk = DiskAt(std::filesystem::path(file).parent_path())) disks.push_back(*disk);
        };
        for (const auto& [token, watched] : watched_) Measure(watched.File);
        for (const Recording& recording : DueRecordings(*database_, now)) Measure(recording.File);
        // A little before the last time: a recording that ended as it ran is not missed.
        const Upkeep upkeep = schedule::KeepTidy(*database_, now, disks, lastTidy_);
        lastTidy_ = now - std::chrono::seconds(2);
        for (const Deletion& deletion : upkeep.Deleted) {
            out_ << "deleted " << Describe(deletion.Deleted) << ": " << settings_.Texts.Render(deletion.Why) << std::endl;
            for (const auto& [file, why] : deletion.FilesLeft) out_ << "    " << settings_.Texts.Render(why) << std::endl;
        }
        for (const int64_t id : upkeep.PlannedAgain)
            if (const std::optional<Recording> planned = FindRecording(*database_, id))
                out_ << "planned " << Describe(*planned) << " at " << FormatLocal(planned->Start)
                     << (planned->PlannedWhy.Empty() ? "" : ": " + settings_.Texts.Render(planned->PlannedWhy)) << std::endl;
    }

    // Tuners in use: recorders running and not being ended, and recordings between two launches.
    int64_t TunersInUse() const {
        int64_t used = static_cast<int64_t>(startAgain_.size());
        for (const auto& [token, watched] : watched_)
            if (watched.EndedBy.Empty()) ++used;
        return used;
    }

    // Frees a tuner for `recording` from a running one that the conflict rule makes give
    // way by `now`; false when there is none.
    bool MakeRoomFor(const Recording& recording, const std::map<int64_t, TimePoint>& givingWay, TimePoint now) {
        const auto GivesWayNow = [&](int64_t id) {
            const auto found = givingWay.find(id);
            return found != givingWay.end() && found->second <= now;
        };
        const Message why{"reason.gave-way",
                          {{"id", std::to_string(recording.Id)},
                           {"channel", recording.ChannelName},
                           {"title", recording.Title},
                           {"priority", std::to_string(recording.Priority)}},
                          {}};
        for (auto& [token, watched] : watched_) {
            if (!watched.EndedBy.Empty() || !GivesWayNow(watched.Id)) continue;
            Log({"runner.stopping-because", {{"id", std::to_string(watched.Id)}, {"why", settings_.Texts.Render(why)}}});
            EndOnPurpose(watched, why);
            return true;
        }
        for (auto entry = startAgain_.begin(); entry != startAgain_.end(); ++entry) {
            if (!GivesWayNow(entry->first)) continue;
            CloseAfterLastLaunch(entry->second.Counted, entry->second.Last, why);
            startAgain_.erase(entry);
            return true;
        }
        return false;
    }

    // The recordings due start by the one conflict rule that add, list and the page
    // show, never by the order they come in.
    void StartDue(TimePoint now) {
        const std::vector<Recording> due = DueRecordings(*database_, now);
        if (due.empty()) return;
        const int64_t maxParallel = ReadNumberSetting(*database_, "max-parallel");
        const std::map<int64_t, TimePoint> givingWay = RecordingsGivingWay(*database_, now);
        for (const Recording& recording : due) {
            if (pending_.WaitingFor(recording.Id)) continue;
            if (recording.WindowStop() <= now) {
                Miss(recording);
                continue;
            }
            // One the rule stops later, for a recording of higher priority, records until then.
            const auto until = givingWay.find(recording.Id);
            const bool givesWay = until != givingWay.end() && until->second <= now;
            while (!givesWay && TunersInUse() >= maxParallel && MakeRoomFor(recording, givingWay, now)) {
            }
            if (givesWay || TunersInUse() >= maxParallel) {
                const Outcome outcome = Plain(RecordingState::Conflict,
                                              Message{"note.conflict", {{"count", std::to_string(maxParallel)}}, {}});
                Write(recording.Id, [this, id = recording.Id, token = recording.LaunchToken, outcome] {
                    MarkEnded(*database_, id, token, outcome);
                });
                after_.Ended(*database_, recording, outcome, LogOf(recording));
                notWhole_ = true;
                Log({"runner.conflict", {{"recording", Describe(recording)}, {"note", settings_.Texts.Render(outcome.Note)}}});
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
    // running under its launch's token, and one launch at a time can hold it. Only what
    // comes before the recorder starts may raise; after, every write is kept until done.
    void Launch(const Recording& recording, TimePoint now, const std::string& file) {
        const std::string folder = std::filesystem::path(file).parent_path().string();
        // It starts all the same: what fits may be all there is of the broadcast.
        const Message spaceWarning =
            LowSpaceWarning(FreeSpaceAt(folder), ReadNumberSetting(*database_, "min-free-space"), folder);
        const LaunchClaim launch{NewToken(), recording.WindowStop(), LogOf(recording), file, spaceWarning};
        MakePrivateFolders(settings_.LogFolder);
        if (!deadlines_.count(recording.Id)) FixDeadline(recording, now);
        const auto remaining = std::chrono::floor<std::chrono::seconds>(Remaining(recording, now));
        const LaunchStart start{std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()), SizeOf(file)};
        if (!ClaimLaunch(*database_, recording, launch)) return;
        Recording launched = recording;
        launched.LaunchToken = launch.Token;
        const RecorderOrder order{recording.Address, file, recording.Title, recording.ChannelName, recording.Profile,
                                  recording.ProfilesFile, remaining};
        const std::string mark = std::string(kLaunchMark) + FormatLocal(Now()) + " " + settings_.Recorder + " for " +
                                 Describe(recording) + "\n";
        RecorderHandle recorder = 0;
        std::optional<FileIdentity> identity;
        try {
            // A recorder's log may say what the owner records: for the owner alone.
            MakePrivateFileIfMissing(LogOf(recording));
            MakePrivateFileIfMissing(ErrorsOf(recording));
            std::ofstream(LogOf(recording), std::ios::app) << mark;
            std::ofstream(ErrorsOf(recording), std::ios::app) << mark;
            std::filesystem::create_directories(std::filesystem::path(file).parent_path());
            // Only the recording's own file is served and appended to; one beside it is
            // written once, by this launch.
            const bool ownFile = file == recording.File;
            identity = PrepareRecordingFile(file, ownFile ? recording.FileKept : std::nullopt);
            std::vector<std::string> environment{std::string(kLaunchVariable) + "=" + launch.Token};
            if (identity) environment.push_back(std::string(kExpectedFileVariable) + "=" + IdentityText(*identity));
            if (!ownFile) identity.reset();
            recorder = platform_.Start(
                {settings_.Recorder, RecorderArguments(order), LogOf(recording), ErrorsOf(recording), environment});
        } catch (const std::exception& error) {
            std::ofstream(ErrorsOf(recording), std::ios::app) << error.what() << '\n';
            Outcome outcome = Plain(RecordingState::Failed, {});
            outcome.RecordedMs = recording.RecordedMs;
            outcome.Reason = Message{"reason.not-started", {{"error", error.what()}}, {}};
            Write(recording.Id, [this, id = recording.Id, token = launch.Token, outcome] {
                MarkEnded(*database_, id, token, outcome);
            });
            after_.Ended(*database_, recording, outcome, LogOf(recording));
            deadlines_.erase(recording.Id);
            notWhole_ = true;
            Log({"runner.could-not-start", {{"recording", Describe(recording)}, {"error", error.what()}}});
            return;
        }
        Watch(launched, launch.Token, recorder, recording.WindowStop(), file, start);
        const ProcessIdentity process = platform_.Identity(recorder);
        Log({"runner.started", {{"recording", Describe(recording)}, {"pid", std::to_string(process.Pid)}, {"file", file}}});
        if (!spaceWarning.Empty()) {
            Log({"runner.space-warning", {{"recording", Describe(recording)}, {"warning", settings_.Texts.Render(spaceWarning)}}});
            after_.LowSpace(*database_, recording, spaceWarning);
        }
        // Until written, the recorder is known by its launch token.
        Write(recording.Id, [this, id = recording.Id, token = launch.Token, process] {
            RecordProcess(*database_, id, token, process);
        });
        if (identity)
            Write(recording.Id, [this, id = recording.Id, token = launch.Token, identity = *identity] {
                KeepFileIdentity(*database_, id, token, identity);
            });
        // A remove or a stop that came while it was being launched reaches it now.
        databaseChanged_ = true;
    }

    void Miss(const Recording& recording) {
        const Outcome outcome = Plain(RecordingState::Missed, Message{"note.missed", {}, {}});
        Write(recording.Id, [this, id = recording.Id, token = recording.LaunchToken, outcome] {
            MarkEnded(*database_, id, token, outcome);
        });
        after_.Ended(*database_, recording, outcome, LogOf(recording));
        notWhole_ = true;
        Log({"runner.missed", {{"recording", Describe(recording)}}});
    }

    // Until the next thing to do: a window's start, a recorder to start again, a
    // database write to try again, a clock step to believe, the --until time.
    std::optional<std::chrono::milliseconds> Timeout(TimePoint now) {
        const std::chrono::milliseconds boot = platform_.BootNow();
        std::optional<std::chrono::milliseconds> timeout;
        const auto Consider = [&](std::chrono::milliseconds wait) {
            wait = std::max(wait, std::chrono::milliseconds(0));
            if (!timeout || wait < *timeout) timeout = wait;
        };
        if (databaseChanged_ && !retryAt_) Consider(std::chrono::milliseconds(0));
        try {
            if (const std::optional<TimePoint> next = NextWindowStart(*database_)) Consider(*next - now);
            // A refresh under way wakes the runner when it ends.
            if (const std::optional<TimePoint> refresh = refresh_.Busy() ? std::nullopt : NextSourceRefresh(*database_, now))
                Consider(*refresh - now);
        } catch (const SQLite::Exception& error) {
            ReportDatabaseError(error);
            Consider(kRetryAfter);
        }
        for (const auto& [id, again] : startAgain_) Consider(again.NotBefore - boot);
        Consider(watched_.empty() ? std::chrono::milliseconds(kKeepingEvery) : std::chrono::milliseconds(kSpaceLookEvery));
        if (retryAt_) Consider(*retryAt_ - boot);
        if (const auto believed = clock_.StepBelievedAt()) Consider(*believed - boot);
        if (settings_.Until) Consider(*settings_.Until - now);
        if (const std::optional<std::chrono::milliseconds> limit = after_.NextLimit()) Consider(*limit - boot);
        return timeout;
    }

    const RunnerSettings& settings_;
    RunnerPlatform& platform_;
    std::ostream& out_;
    std::vector<RunnerLock> replacementLocks_;  // of the files put in the database's place, held until the end
    // Connections to the files replaced, kept open until the end and closed after database_
    // (declared after them): see DatabaseStillAtItsPath.
    std::vector<SQLite::Database> replaced_;
    std::optional<SQLite::Database> database_;
    std::optional<FileIdentity> identity_;  // of the database file opened
    TrustedClock clock_;
    std::map<std::string, Watched> watched_;  // by launch token
    std::vector<std::pair<Watched, std::optional<ChildEnd>>> ended_;
    std::map<int64_t, StartAgain> startAgain_;
    PendingWrites pending_;
    // Per recording launched by this runner: its window's end on the boot clock.
    std::map<int64_t, std::chrono::milliseconds> deadlines_;
    std::optional<std::chrono::milliseconds> retryAt_;
    // Whether a database trouble may be kept beside the database: at start one may be
    // left by an earlier runner.
    bool troubleKept_ = true;
    bool databaseChanged_ = true;
    bool notWhole_ = false;
    // The last keeping's time: a recording that ended failed or partial since is planned again.
    // At the start, every one in the history is looked at.
    std::optional<TimePoint> lastTidy_ = FromUnix(0);
    SourceRefreshThread refresh_;
    AfterRecording after_{platform_, settings_.Texts, out_};
};

}  // namespace

int RunSchedule(const RunnerSettings& settings, const RunnerLock&, RunnerPlatform& platform, std::ostream& out,
                const volatile std::sig_atomic_t& stopRequested) {
    Runner runner(settings, platform, out);
    return runner.Run(stopRequested);
}

}  // namespace schedule
