/*
 * Carries out the keeping of finished recordings. It gathers the facts of every ended recording
 * and the keeping of their rules, asks RecordingsToDelete which go, and deletes each one through
 * DeleteRecording with the reason given. KeepTidy first plans the rules again, in its own
 * transaction, when a recording ended not whole since failedSince. KeepRecording sets one
 * recording's own keeping.
 */
#include "scheduler/usecases/Keeping.h"

#include <SQLiteCpp/Transaction.h>

#include <set>

#include "scheduler/platform/RecordingFile.h"
#include "scheduler/store/HistoryStore.h"
#include "scheduler/store/RecordingKeeping.h"
#include "scheduler/store/SeriesStore.h"
#include "scheduler/store/Settings.h"
#include "scheduler/usecases/Refusal.h"

namespace schedule {

namespace {

// A recording as the keeping weighs it: its own files' disk and size, found at their names.
FinishedRecording FactsOf(const Recording& recording) {
    FinishedRecording facts;
    facts.Id = recording.Id;
    facts.SeriesId = recording.SeriesId;
    facts.Start = recording.Start;
    facts.EndedAt = recording.WindowStop();
    // Whole is true for the Done state alone.
    facts.Whole = recording.State == RecordingState::Done;
    facts.KeepForever = recording.KeepForever;
    facts.KeepDays = recording.KeepDays;
    // A file counts only when it is plain and, for the first file, still the one written. Bytes
    // sums every counted file, while Disk ends up as the device of the last one counted.
    const auto Count = [&facts](const std::string& path, const std::optional<FileIdentity>& kept) {
        const std::optional<FileAtName> found = LookAtName(path);
        if (!found || !found->Plain || (kept && found->Identity != *kept)) return;
        facts.Disk = found->Identity.Device;
        facts.Bytes += found->Bytes;
    };
    Count(recording.File, recording.FileKept);
    for (const std::string& file : recording.Files) Count(file, std::nullopt);
    return facts;
}

RetentionFacts GatherFacts(SQLite::Database& database, TimePoint now, const std::vector<DiskSpace>& disks) {
    RetentionFacts facts;
    facts.Now = now;
    facts.Disks = disks;
    facts.MinFree = ReadNumberSetting(database, "min-free-space");
    // The set holds each rule id once however many recordings share it, so each rule is looked up
    // only once.
    std::set<int64_t> rules;
    ForEachEnded(database, [&](const Recording& recording) {
        facts.Finished.push_back(FactsOf(recording));
        if (recording.SeriesId) rules.insert(*recording.SeriesId);
    });
    for (int64_t id : rules)
        if (const std::optional<SeriesRule> rule = FindSeries(database, id))
            facts.Rules[id] = RuleKeeping{rule->KeepCount, rule->KeepDays};
    return facts;
}

}  // namespace

Recording KeepRecording(SQLite::Database& database, int64_t id, bool forever, std::optional<int> days) {
    // Days are checked before the store is touched, so 0 or a negative number never reaches
    // SetRecordingKeeping.
    if (days && *days < 1) throw Refusal(RefusalKind::Invalid, {"refusal.kept-one-day-or-more"});
    if (!SetRecordingKeeping(database, id, forever, days))
        throw Refusal(RefusalKind::NotFound, {"refusal.no-recording", {{"id", std::to_string(id)}}});
    // The recording is read back so the answer shows the keeping just stored.
    return *FindRecording(database, id);
}

Upkeep KeepTidy(SQLite::Database& database, TimePoint now, const std::vector<DiskSpace>& disks,
                std::optional<TimePoint> failedSince) {
    Upkeep upkeep;
    // The replanning commits before the facts are gathered, so the weighing below reads the
    // database as it stands afterwards.
    if (failedSince && EndedNotWholeSince(database, *failedSince)) {
        SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
        upkeep.PlannedAgain = ExpandSeries(database, now);
        transaction.commit();
    }
    // Each expiry is deleted on its own, and a refusal for one does not stop the rest.
    for (const Expiry& expiry : RecordingsToDelete(GatherFacts(database, now, disks))) {
        try {
            upkeep.Deleted.push_back(DeleteRecording(database, expiry.Id, expiry.Why, now));
        } catch (const Refusal&) {
            // A person deleted it meanwhile: what the keeping wanted is done.
        }
    }
    return upkeep;
}

}  // namespace schedule
