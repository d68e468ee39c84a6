#include "scheduler/usecases/Recordings.h"

#include <filesystem>

#include "scheduler/planning/Conflicts.h"
#include "scheduler/store/SeriesStore.h"
#include "scheduler/store/ValueChecks.h"
#include "scheduler/usecases/Refusal.h"

namespace schedule {

namespace {

Refusal NoRecording(int64_t id) { return Refusal(RefusalKind::NotFound, {"refusal.no-recording", {{"id", std::to_string(id)}}}); }

// A recording as the schedule shows it: one taken off while it runs is gone already.
Recording OnSchedule(SQLite::Database& database, int64_t id) {
    const std::optional<Recording> found = FindRecording(database, id);
    if (!found || found->RemovalRequested) throw NoRecording(id);
    return *found;
}

std::chrono::seconds PaddingAsked(const char* what, std::optional<int64_t> minutes, std::chrono::seconds otherwise) {
    return minutes ? RequirePadding(what, *minutes) : otherwise;
}

// The new stop: unix seconds, or a time as add reads it, a time of day alone being its
// first coming after the start.
TimePoint StopAsked(const RecordingChange& change, TimePoint start, TimePoint otherwise) {
    if (change.Stop) return RequireSaneUnixTime("stop", *change.Stop);
    if (!change.StopText) return otherwise;
    const WrittenTime stop = RequireWhen("stop", *change.StopText, start);
    RequireStopDateWhenFar("stop", *change.StopText, stop, start);
    return stop.When;
}

}  // namespace

Removal RemoveFromSchedule(SQLite::Database& database, int64_t id, bool series) {
    const Recording found = OnSchedule(database, id);
    if (series && !found.SeriesId)
        throw Refusal(RefusalKind::Invalid, {"refusal.not-added-with-every", {{"id", std::to_string(id)}}});
    const std::optional<Recording> removed =
        series ? (RemoveSeries(database, *found.SeriesId, id) ? std::optional(found) : std::nullopt)
               : RemoveRecording(database, id);
    if (!removed) throw NoRecording(id);
    Removal removal{*removed, series, removed->State == RecordingState::Running, false};
    std::error_code error;
    removal.FileStays = removed->State != RecordingState::Scheduled && std::filesystem::exists(removed->File, error);
    return removal;
}

Recording StopRecordingNow(SQLite::Database& database, int64_t id) {
    const Recording found = OnSchedule(database, id);
    if (!RequestStop(database, id))
        throw Refusal(RefusalKind::WrongState, {"refusal.stops-only-running",
                                                {{"id", std::to_string(id)}, {"state", std::string(StateName(found.State))}}});
    return found;
}

void ChangeRecordingTimes(SQLite::Database& database, int64_t id, const RecordingChange& change) {
    const Recording recording = OnSchedule(database, id);
    const bool running = recording.State == RecordingState::Running;
    if (recording.State != RecordingState::Scheduled && !running)
        throw Refusal(RefusalKind::WrongState, {"refusal.changes-only-to-come-or-running",
                                                {{"id", std::to_string(id)}, {"state", std::string(StateName(recording.State))}}});
    RecordingTimes times{PaddingAsked("pre", change.PreMinutes, recording.Pre),
                         PaddingAsked("post", change.PostMinutes, recording.Post),
                         StopAsked(change, recording.Start, recording.Stop)};
    // A running recording has begun: its end moves, its start cannot.
    if (running && times.Pre != recording.Pre)
        throw Refusal(RefusalKind::WrongState, {"refusal.running-start-passed", {{"id", std::to_string(id)}}});
    if (times.Stop <= recording.Start) throw Refusal(RefusalKind::Invalid, {"refusal.would-stop-before-start"});
    // Set only in the state it was read in: one launched or ended meanwhile is weighed again
    // in its new state, which it leaves once at most each way.
    if (!ChangeTimes(database, id, recording.State, times)) ChangeRecordingTimes(database, id, change);
}

bool SetRecordingPriority(SQLite::Database& database, int64_t id, int64_t priority, TimePoint now) {
    if (!SetPriority(database, id, priority)) throw NoRecording(id);
    return RecordingsThatGiveWay(database, now).count(id) > 0;
}

}  // namespace schedule
