// stop: a running recording ended now and kept, by the runner, which alone ends its recorders.
#include "scheduler/Commands.h"
#include "scheduler/RecordingStore.h"

namespace schedule {

void StopCommand(SQLite::Database& database, int64_t id, std::ostream& out) {
    const std::optional<Recording> found = FindRecording(database, id);
    if (!found) throw CommandError("no recording #" + std::to_string(id));
    if (!RequestStop(database, id))
        throw CommandError("#" + std::to_string(id) + " is " + std::string(StateName(found->State)) +
                           ": only a running recording stops (remove takes one off the schedule)");
    out << "stopping #" << id << ": " << found->ChannelName << " - " << found->Title
        << "; the runner ends its recorder and keeps what was recorded in " << found->File << '\n';
}

}  // namespace schedule
