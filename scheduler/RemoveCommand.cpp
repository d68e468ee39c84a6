// remove: a recording, or with --every its whole series, off the schedule.
#include <signal.h>

#include <filesystem>

#include "scheduler/Commands.h"
#include "scheduler/RecordingStore.h"
#include "scheduler/SeriesStore.h"

namespace schedule {

// The lookup comes first, so a wrong id, or --every on a recording not made for a series, fails
// before anything changes. With --every, the row found stands for what was removed.
void RemoveCommand(SQLite::Database& database, int64_t id, bool series, std::ostream& out) {
    const std::optional<Recording> found = FindRecording(database, id);
    if (!found) throw CommandError("no recording #" + std::to_string(id));
    if (series && !found->SeriesId) throw CommandError("#" + std::to_string(id) + " was not added with --every");
    const std::optional<Recording> removed =
        series ? (RemoveSeries(database, *found->SeriesId, id) ? found : std::nullopt) : RemoveRecording(database, id);
    if (!removed) throw CommandError("no recording #" + std::to_string(id));
    out << "removed #" << id << ": " << removed->ChannelName << " - " << removed->Title << '\n';
    if (series) out << "and every airing of \"" << removed->Title << "\" still to come\n";
    // The state is the one read before removal, so a recording that was running is caught here
    // even though its row is gone or cancelled.
    if (removed->State == RecordingState::Running) {
        // Found by its launch, also one whose pid is not written yet; the runner ends it too.
        std::optional<ProcessIdentity> process;
        if (removed->Process && IsRunning(*removed->Process)) process = removed->Process;
        else if (removed->LaunchToken) process = FindLaunch(*removed->LaunchToken);
        if (process) {
            // SIGTERM only asks the recorder to stop; the command does not wait for it to end.
            kill(process->Pid, SIGTERM);
            out << "its recorder (pid " << process->Pid << ") was asked to stop\n";
        }
    }
    std::error_code error;
    // A scheduled recording is reported as having no file, whatever lies at its path. The
    // error_code overload keeps a failing check from throwing, and that case also reads as no
    // file.
    if (removed->State != RecordingState::Scheduled && std::filesystem::exists(removed->File, error))
        out << "its file stays: " << removed->File << '\n';
    else
        out << "it has no file\n";
}

}  // namespace schedule
