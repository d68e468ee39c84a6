#include "scheduler/SeriesStore.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <filesystem>

#include "scheduler/FileNames.h"
#include "scheduler/GuideStore.h"
#include "scheduler/RecordingStore.h"
#include "scheduler/TextFolding.h"

namespace schedule {

namespace {

struct StoredRule {
    int64_t Id;
    SeriesRule Rule;
};

std::vector<StoredRule> ListSeries(SQLite::Database& database) {
    SQLite::Statement query(database,
                            "SELECT id, title, channel_id, profile, profiles_file, pre, post, folder, name_pattern, "
                            "extension, new_only FROM series ORDER BY id");
    std::vector<StoredRule> rules;
    while (query.executeStep()) {
        SeriesRule rule;
        rule.Title = query.getColumn("title").getString();
        if (!query.getColumn("channel_id").isNull()) rule.ChannelId = query.getColumn("channel_id").getInt64();
        rule.Profile = query.getColumn("profile").getString();
        rule.ProfilesFile = query.getColumn("profiles_file").getString();
        rule.Pre = std::chrono::seconds(query.getColumn("pre").getInt64());
        rule.Post = std::chrono::seconds(query.getColumn("post").getInt64());
        rule.Folder = query.getColumn("folder").getString();
        rule.NamePattern = query.getColumn("name_pattern").getString();
        rule.Extension = query.getColumn("extension").getString();
        rule.NewOnly = query.getColumn("new_only").getInt() != 0;
        rules.push_back({query.getColumn("id").getInt64(), std::move(rule)});
    }
    return rules;
}

// What tells one episode of a title from another: its numbers, else its sub-title, else
// its description; empty when the guide gives none of them.
std::string EpisodeKey(const Airing& airing) {
    std::string which;
    if (airing.Season || airing.Episode)
        which = "#" + std::to_string(airing.Season.value_or(0)) + "." + std::to_string(airing.Episode.value_or(0));
    else if (!airing.SubTitle.empty())
        which = "sub-title:" + FoldCase(airing.SubTitle);
    else if (!airing.Description.empty())
        which = "description:" + FoldCase(airing.Description);
    return which.empty() ? which : FoldCase(airing.Title) + "\n" + which;
}

// Why a rule for new episodes only passes over the airing; empty when it records it.
std::string SkipReason(SQLite::Database& database, const Airing& airing) {
    if (airing.PreviouslyShown && !airing.New) return "a repeat, as the guide says";
    const std::string key = EpisodeKey(airing);
    if (key.empty()) return {};
    SQLite::Statement query(database, "SELECT id, state FROM recordings WHERE episode_key = :key "
                                      "AND state IN (:done, :scheduled, :running) ORDER BY state = :done DESC, id LIMIT 1");
    query.bind(":key", key);
    query.bind(":done", std::string(StateName(RecordingState::Done)));
    query.bind(":scheduled", std::string(StateName(RecordingState::Scheduled)));
    query.bind(":running", std::string(StateName(RecordingState::Running)));
    if (!query.executeStep()) return {};
    const std::string id = "#" + query.getColumn("id").getString();
    return StateNamed(query.getColumn("state").getString()) == RecordingState::Done ? "already recorded (" + id + ")"
                                                                                     : "already planned (" + id + ")";
}

void NoteSkipped(SQLite::Database& database, int64_t seriesId, const Airing& airing, const std::string& reason) {
    SQLite::Statement insert(database,
                             "INSERT OR REPLACE INTO skipped_airings(series_id, channel_id, start, stop, title, "
                             "episode_label, reason) VALUES(:series, :channel, :start, :stop, :title, :label, :reason)");
    insert.bind(":series", seriesId);
    insert.bind(":channel", airing.ChannelId);
    insert.bind(":start", ToUnix(airing.Start));
    insert.bind(":stop", ToUnix(airing.Stop));
    insert.bind(":title", airing.Title);
    insert.bind(":label", EpisodeLabel(airing.Season, airing.Episode));
    insert.bind(":reason", reason);
    insert.exec();
}

}  // namespace

void NoteEpisode(SQLite::Database& database, int64_t recordingId, const Airing& airing) {
    SQLite::Statement update(database, "UPDATE recordings SET episode_key = :key, episode_label = :label WHERE id = :id");
    update.bind(":key", EpisodeKey(airing));
    update.bind(":label", EpisodeLabel(airing.Season, airing.Episode));
    update.bind(":id", recordingId);
    update.exec();
}

std::vector<SkippedAiring> SkippedAirings(SQLite::Database& database, TimePoint now) {
    SQLite::Statement query(database, "SELECT c.name AS channel, s.title, s.episode_label, s.reason, s.start, s.stop "
                                      "FROM skipped_airings s JOIN channels c ON c.id = s.channel_id "
                                      "WHERE s.stop > :now ORDER BY s.start, c.name");
    query.bind(":now", ToUnix(now));
    std::vector<SkippedAiring> skipped;
    while (query.executeStep())
        skipped.push_back({query.getColumn("channel").getString(), query.getColumn("title").getString(),
                           query.getColumn("episode_label").getString(), query.getColumn("reason").getString(),
                           FromUnix(query.getColumn("start").getInt64()), FromUnix(query.getColumn("stop").getInt64())});
    return skipped;
}

int64_t InsertSeries(SQLite::Database& database, const SeriesRule& rule) {
    SQLite::Statement insert(database,
                             "INSERT INTO series(title, channel_id, profile, profiles_file, pre, post, folder, "
                             "name_pattern, extension, new_only) VALUES(:title, :channel_id, :profile, :profiles_file, :pre, "
                             ":post, :folder, :name_pattern, :extension, :new_only)");
    insert.bind(":title", rule.Title);
    if (rule.ChannelId)
        insert.bind(":channel_id", *rule.ChannelId);
    else
        insert.bind(":channel_id");
    insert.bind(":profile", rule.Profile);
    insert.bind(":profiles_file", rule.ProfilesFile);
    insert.bind(":pre", static_cast<int64_t>(rule.Pre.count()));
    insert.bind(":post", static_cast<int64_t>(rule.Post.count()));
    insert.bind(":folder", rule.Folder);
    insert.bind(":name_pattern", rule.NamePattern);
    insert.bind(":extension", rule.Extension);
    insert.bind(":new_only", rule.NewOnly ? 1 : 0);
    insert.exec();
    return database.getLastInsertRowid();
}

RecordingPlan PlanForAiring(RecordingWriter& writer, const Airing& airing, const SeriesRule& rule) {
    RecordingPlan plan;
    plan.ChannelId = airing.ChannelId;
    plan.Title = airing.Title;
    plan.Start = airing.Start;
    plan.Stop = airing.Stop;
    plan.Pre = rule.Pre;
    plan.Post = rule.Post;
    plan.Profile = rule.Profile;
    plan.ProfilesFile = rule.ProfilesFile;
    const std::string name =
        FileNameFromPattern(rule.NamePattern, airing.ChannelName, airing.Title, airing.Start, rule.Extension);
    plan.File = writer.UnusedFileName((std::filesystem::path(rule.Folder) / name).string());
    if (!airing.GuideChannel.empty()) plan.Origin = AiringOrigin{airing.GuideChannel, airing.Start, airing.Title};
    return plan;
}

std::vector<int64_t> ExpandSeries(SQLite::Database& database, TimePoint now) {
    RecordingWriter writer(database);
    SQLite::Statement hasAiring(database,
                                "SELECT 1 FROM recordings WHERE series_id = :series_id AND channel_id = :channel_id "
                                "AND start = :start");
    std::vector<int64_t> added;
    SQLite::Statement forgetSkipped(database, "DELETE FROM skipped_airings WHERE series_id = :series");
    for (const auto& [seriesId, rule] : ListSeries(database)) {
        // Judged again each time: an airing skipped for a recording since removed is recorded.
        forgetSkipped.bind(":series", seriesId);
        forgetSkipped.exec();
        forgetSkipped.reset();
        for (const Airing& airing : FindAirings(database, rule.Title, rule.ChannelId, now)) {
            hasAiring.reset();
            hasAiring.bind(":series_id", seriesId);
            hasAiring.bind(":channel_id", airing.ChannelId);
            hasAiring.bind(":start", ToUnix(airing.Start));
            // An airing already ordered on its own is that same recording.
            if (hasAiring.executeStep() || writer.PlannedFrom({airing.GuideChannel, airing.Start, airing.Title}))
                continue;
            if (rule.NewOnly) {
                if (const std::string reason = SkipReason(database, airing); !reason.empty()) {
                    NoteSkipped(database, seriesId, airing, reason);
                    continue;
                }
            }
            RecordingPlan plan = PlanForAiring(writer, airing, rule);
            plan.SeriesId = seriesId;
            if (auto id = writer.Insert(plan)) {
                NoteEpisode(database, *id, airing);
                added.push_back(*id);
            }
        }
    }
    return added;
}

std::optional<Recording> RemoveSeriesOf(SQLite::Database& database, int64_t recordingId) {
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    std::optional<Recording> recording = FindRecording(database, recordingId);
    if (!recording || !recording->SeriesId) return std::nullopt;
    SQLite::Statement dropRecordings(database,
                                     "DELETE FROM recordings WHERE id = :id OR (series_id = :series_id AND state IN "
                                     "(:scheduled, :cancelled))");
    dropRecordings.bind(":id", recordingId);
    dropRecordings.bind(":series_id", *recording->SeriesId);
    dropRecordings.bind(":scheduled", std::string(StateName(RecordingState::Scheduled)));
    dropRecordings.bind(":cancelled", std::string(StateName(RecordingState::Cancelled)));
    dropRecordings.exec();
    SQLite::Statement dropRule(database, "DELETE FROM series WHERE id = :id");
    dropRule.bind(":id", *recording->SeriesId);
    dropRule.exec();
    transaction.commit();
    return recording;
}

}  // namespace schedule
