#include "scheduler/usecases/Recordings.h"

#include <filesystem>

#include "scheduler/store/SeriesStore.h"
#include "scheduler/usecases/Refusal.h"

namespace schedule {

namespace {

Refusal NoRecording(int64_t id) { return Refusal(RefusalKind::NotFound, {"refusal.no-recording", {{"id", std::to_string(id)}}}); }

}  // namespace

Removal RemoveFromSchedule(SQLite::Database& database, int64_t id, bool series) {
    const std::optional<Recording> found = FindRecording(database, id);
    if (!found) throw NoRecording(id);
    if (series && !found->SeriesId)
        throw Refusal(RefusalKind::Invalid, {"refusal.not-added-with-every", {{"id", std::to_string(id)}}});
    const std::optional<Recording> removed =
        series ? (RemoveSeries(database, *found->SeriesId, id) ? found : std::nullopt) : RemoveRecording(database, id);
    if (!removed) throw NoRecording(id);
    Removal removal{*removed, series, std::nullopt, false};
    if (removed->State == RecordingState::Running) {
        // Found by its launch, also one whose pid is not written yet; the runner ends it too.
        if (removed->Process && IsRunning(*removed->Process))
            removal.RecorderAskedToStop = removed->Process;
        else if (removed->LaunchToken)
            removal.RecorderAskedToStop = FindLaunch(*removed->LaunchToken);
        if (removal.RecorderAskedToStop) AskToEnd(*removal.RecorderAskedToStop);
    }
    std::error_code error;
    removal.FileStays = removed->State != RecordingState::Scheduled && std::filesystem::exists(removed->File, error);
    return removal;
}

Recording StopRecordingNow(SQLite::Database& database, int64_t id) {
    const std::optional<Recording> found = FindRecording(database, id);
    if (!found) throw NoRecording(id);
    if (!RequestStop(database, id))
        throw Refusal(RefusalKind::WrongState, {"refusal.stops-only-running",
                                                {{"id", std::to_string(id)}, {"state", std::string(StateName(found->State))}}});
    return *found;
}

}  // namespace schedule
