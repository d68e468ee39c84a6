/*
 * Gathers what is known about one guide airing: the recording planned for it, other recordings of
 * the same title, whether it gives way in a conflict and to which pending recordings, and the
 * title's other airings. Titles are matched after FoldCase, through the fold_case SQL function
 * applied to the guide title, else the title. An unknown programme id is refused as not found.
 */
#include "scheduler/usecases/AiringStatus.h"

#include <SQLiteCpp/Statement.h>

#include "scheduler/planning/Conflicts.h"
#include "scheduler/readers/TextFolding.h"
#include "scheduler/usecases/Refusal.h"

namespace schedule {

namespace {

// The recordings, not cancelled, of the title (compared by FoldCase), earliest first.
std::vector<Recording> RecordingsOfTitle(SQLite::Database& database, const std::string& title) {
    // fold_case must be registered on this connection for the statement to prepare.
    SQLite::Statement query(database,
                            "SELECT id FROM recordings WHERE fold_case(coalesce(guide_title, title)) = :key "
                            "AND state <> :cancelled ORDER BY start, id");
    query.bind(":key", FoldCase(title));
    query.bind(":cancelled", std::string(StateName(RecordingState::Cancelled)));
    std::vector<int64_t> ids;
    while (query.executeStep()) ids.push_back(query.getColumn(0).getInt64());
    std::vector<Recording> recordings;
    ForEachRecordingOf(database, ids, [&recordings](const Recording& recording) { recordings.push_back(recording); });
    return recordings;
}

}  // namespace

AiringStatus StatusOfAiring(SQLite::Database& database, int64_t programmeId, TimePoint now) {
    std::optional<GuideProgramme> programme = FindProgramme(database, programmeId);
    if (!programme) throw Refusal(RefusalKind::NotFound, {"refusal.no-programme-with-id", {{"id", std::to_string(programmeId)}}});
    AiringStatus status{*programme, {}, false, {}, {}, {}};
    // Only the first recording on the programme's channel at its exact start counts as planned;
    // later matches and all others go to SameTitle, in start order.
    for (Recording& recording : RecordingsOfTitle(database, programme->Title)) {
        if (!status.Planned && recording.ChannelId == programme->ChannelId && recording.Start == programme->Start)
            status.Planned = std::move(recording);
        else
            status.SameTitle.push_back(std::move(recording));
    }
    if (status.Planned) {
        // Computed once at `now` over the schedule, then looked up by the planned recording's id.
        const std::set<int64_t> givingWay = RecordingsThatGiveWay(database, now);
        status.GivesWay = givingWay.count(status.Planned->Id) > 0;
        if (status.GivesWay)
            for (Recording& other : PendingRecordings(database))
                if (other.Id != status.Planned->Id && !givingWay.count(other.Id) &&
                    other.WindowStart() < status.Planned->WindowStop() && status.Planned->WindowStart() < other.WindowStop())
                    status.GivesWayTo.push_back(std::move(other));
    }
    for (GuideProgramme& airing : AiringsOfTitle(database, programme->Title, now))
        if (airing.Id != programmeId) status.OtherAirings.push_back(std::move(airing));
    return status;
}

}  // namespace schedule
