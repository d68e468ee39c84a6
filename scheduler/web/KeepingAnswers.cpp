/*
 * Builds the page's JSON answers about keeping, deleting, forgetting and the history. Each answer
 * calls a usecase function on the given database and turns its result into JSON, and every reason
 * text is rendered through the `Catalogue` before it is sent. Invalid input from the page is
 * refused by throwing `Refusal` before the database is changed.
 */
#include "scheduler/web/KeepingAnswers.h"

#include "scheduler/store/HistoryStore.h"
#include "scheduler/usecases/Deletion.h"
#include "scheduler/usecases/Forget.h"
#include "scheduler/usecases/Keeping.h"
#include "scheduler/usecases/Refusal.h"

namespace schedule::web {

using nlohmann::json;

namespace {

// A time that is absent becomes JSON null rather than a number, so the page can tell that it was
// never set.
json Time(const std::optional<TimePoint>& time) { return time ? json(ToUnix(*time)) : json(nullptr); }

}  // namespace

// Answers the number of files deleted and one rendered reason for each file left. The names of the
// files left are not sent.
json DeleteRecordingAnswer(SQLite::Database& database, int64_t id, const Catalogue& texts, TimePoint now) {
    const Deletion deletion = DeleteRecording(database, id, DeletedByYou(), now);
    json left = json::array();
    for (const auto& [file, why] : deletion.FilesLeft) left.push_back(texts.Render(why));
    return {{"deleted", deletion.FilesDeleted.size()}, {"left", std::move(left)}};
}

json HistoryList(SQLite::Database& database, const Catalogue& texts) {
    json entries = json::array();
    // Entries keep the order in which `ForEachHistoryEntry` visits them.
    ForEachHistoryEntry(database, [&](const HistoryEntry& entry) {
        entries.push_back({{"id", entry.Id},
                           {"recording", entry.RecordingId},
                           {"title", entry.Title},
                           {"subTitle", entry.SubTitle},
                           {"episode", entry.EpisodeLabel},
                           {"channel", entry.Channel},
                           {"start", ToUnix(entry.Start)},
                           {"stop", ToUnix(entry.Stop)},
                           {"state", StateName(entry.State)},
                           {"recordedSeconds", entry.RecordedMs / 1000},
                           {"reason", texts.Render(entry.Reason)},
                           {"ended", Time(entry.EndedAt)},
                           {"deleted", Time(entry.DeletedAt)},
                           {"deletedWhy", texts.Render(entry.DeletedWhy)},
                           {"forgotten", entry.Forgotten}});
    });
    return entries;
}

json ForgetAnswer(SQLite::Database& database, int64_t entryId, TimePoint now) {
    // Only the number of recordings that forgetting planned is sent, not the recordings
    // themselves.
    return {{"planned", ForgetEpisode(database, entryId, now).Planned.size()}};
}

json KeepAnswer(SQLite::Database& database, int64_t id, bool forever, std::optional<int64_t> days) {
    // The range 1 to 100000 is checked before the cast to int, so the cast cannot overflow. Zero,
    // a negative number or a larger one is refused as `Invalid`.
    if (days && (*days < 1 || *days > 100000)) throw Refusal(RefusalKind::Invalid, {"refusal.days-one-or-more"});
    const Recording kept =
        KeepRecording(database, id, forever, days ? std::optional<int>(static_cast<int>(*days)) : std::nullopt);
    // `keepDays` is null when the kept recording has no day count.
    return {{"keepForever", kept.KeepForever}, {"keepDays", kept.KeepDays ? json(*kept.KeepDays) : json(nullptr)}};
}

}  // namespace schedule::web
