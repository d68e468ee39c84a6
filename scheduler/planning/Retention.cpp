/*
 * Decides which finished recordings to delete in three passes over the same facts, always in this
 * order: by each rule's count, by age, then by free space on each disk. Every pass goes through
 * Expire, which skips keep-forever recordings and ids already chosen. Each recording therefore
 * appears once, with the reason of the first pass that chose it. The space pass counts what
 * earlier passes already free, so it must run last.
 */
#include "scheduler/planning/Retention.h"

#include <algorithm>
#include <set>
#include <string>

namespace schedule {

namespace {

Message ByCount(int count) { return Message{"deleted.keep-count", {{"count", std::to_string(count)}}, {}}; }
Message ByDays(int days) { return Message{"deleted.keep-days", {{"days", std::to_string(days)}}, {}}; }
Message BySpace(uint64_t free, int64_t minimum) {
    return Message{"deleted.low-space", {{"free", std::to_string(free)}, {"minimum", std::to_string(minimum)}}, {}};
}

// Newest broadcast first; among equals the later-added.
bool Newer(const FinishedRecording* a, const FinishedRecording* b) {
    return a->Start != b->Start ? a->Start > b->Start : a->Id > b->Id;
}

// Ended first first; one never ended (missed, gave way) counts from its start.
bool EndedEarlier(const FinishedRecording* a, const FinishedRecording* b) {
    const TimePoint endA = a->EndedAt.value_or(a->Start), endB = b->EndedAt.value_or(b->Start);
    return endA != endB ? endA < endB : a->Id < b->Id;
}

class Decision {
public:
    explicit Decision(const RetentionFacts& facts) : facts_(facts) {}

    std::vector<Expiry> Decide() {
        ByRuleCount();
        ByAge();
        BySpaceOnEachDisk();
        return expiries_;
    }

private:
    void Expire(const FinishedRecording& recording, Message why) {
        // insert reports false for an id already chosen, so a later pass can neither list it twice
        // nor change its reason.
        if (recording.KeepForever || !chosen_.insert(recording.Id).second) return;
        expiries_.push_back({recording.Id, std::move(why)});
    }

    void ByRuleCount() {
        std::map<int64_t, std::vector<const FinishedRecording*>> byRule;
        for (const FinishedRecording& recording : facts_.Finished)
            if (recording.SeriesId) byRule[*recording.SeriesId].push_back(&recording);
        for (auto& [rule, recordings] : byRule) {
            const auto keeping = facts_.Rules.find(rule);
            if (keeping == facts_.Rules.end() || !keeping->second.Count) continue;
            const int count = *keeping->second.Count;
            std::sort(recordings.begin(), recordings.end(), Newer);
            int whole = 0;
            for (const FinishedRecording* recording : recordings) {
                // With count 2 and newest first A whole, B partial, C whole, D whole: the tally is
                // 1 after A, still 1 after B, 2 after C, so D is the first expired, while partial
                // B stays.
                if (whole >= count) Expire(*recording, ByCount(count));
                // A kept-forever one is no episode of the count: it stays besides them.
                if (recording->Whole && !recording->KeepForever) ++whole;
            }
        }
    }

    void ByAge() {
        for (const FinishedRecording& recording : facts_.Finished) {
            // A recording's own days win over its rule's; one with no days anywhere, or never
            // ended, is left to the other passes.
            std::optional<int> days = recording.KeepDays;
            if (!days && recording.SeriesId)
                if (const auto keeping = facts_.Rules.find(*recording.SeriesId); keeping != facts_.Rules.end())
                    days = keeping->second.Days;
            if (!days || !recording.EndedAt) continue;
            if (*recording.EndedAt + std::chrono::days(*days) <= facts_.Now) Expire(recording, ByDays(*days));
        }
    }

    void BySpaceOnEachDisk() {
        if (facts_.MinFree <= 0) return;
        const uint64_t floor = static_cast<uint64_t>(facts_.MinFree);
        for (const DiskSpace& disk : facts_.Disks) {
            uint64_t free = disk.Free;
            for (const FinishedRecording& recording : facts_.Finished)
                if (chosen_.count(recording.Id) && recording.Disk == disk.Device) free += recording.Bytes;
            if (free >= floor) continue;
            std::vector<const FinishedRecording*> oldest;
            for (const FinishedRecording& recording : facts_.Finished)
                if (recording.Disk == disk.Device && recording.Bytes > 0 && !recording.KeepForever &&
                    !chosen_.count(recording.Id))
                    oldest.push_back(&recording);
            std::sort(oldest.begin(), oldest.end(), EndedEarlier);
            // Example: floor 10 GB, 4 GB free, oldest files of 3, 2 and 5 GB: free goes to 7, then
            // 9, then 14, and the loop stops.
            for (const FinishedRecording* recording : oldest) {
                if (free >= floor) break;
                // The reason reports the disk's free space before any deletion, not the running
                // total.
                Expire(*recording, BySpace(disk.Free, facts_.MinFree));
                free += recording->Bytes;
            }
        }
    }

    const RetentionFacts& facts_;
    std::set<int64_t> chosen_;
    std::vector<Expiry> expiries_;
};

}  // namespace

std::vector<Expiry> RecordingsToDelete(const RetentionFacts& facts) { return Decision(facts).Decide(); }

}  // namespace schedule
