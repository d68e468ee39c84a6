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
        rule.Title = query.getColumn(1).getString();
        if (!query.getColumn(2).isNull()) rule.ChannelId = query.getColumn(2).getInt64();
        rule.Profile = query.getColumn(3).getString();
        rule.ProfilesFile = query.getColumn(4).getString();
        rule.Pre = std::chrono::seconds(query.getColumn(5).getInt64());
        rule.Post = std::chrono::seconds(query.getColumn(6).getInt64());
        rule.Folder = query.getColumn(7).getString();
        rule.NamePattern = query.getColumn(8).getString();
        rule.Extension = query.getColumn(9).getString();
        rule.NewOnly = query.getColumn("new_only").getInt() != 0;
        rules.push_back({query.getColumn(0).getInt64(), std::move(rule)});
    }
    return rules;
}

bool HasAiring(SQLite::Database& database, int64_t seriesId, const Airing& airing) {
    SQLite::Statement query(database, "SELECT 1 FROM recordings WHERE series_id = ? AND channel_id = ? AND start = ?");
    query.bind(1, seriesId);
    query.bind(2, airing.ChannelId);
    query.bind(3, ToUnix(airing.Start));
    return query.executeStep();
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
                                      "AND state IN ('done', 'scheduled', 'running') ORDER BY state = 'done' DESC, id LIMIT 1");
    query.bind(":key", key);
    if (!query.executeStep()) return {};
    const std::string id = "#" + query.getColumn("id").getString();
    return query.getColumn("state").getString() == "done" ? "already recorded (" + id + ")"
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

std::string EpisodeLabelOf(SQLite::Database& database, int64_t recordingId) {
    SQLite::Statement query(database, "SELECT episode_label FROM recordings WHERE id = :id");
    query.bind(":id", recordingId);
    return query.executeStep() ? query.getColumn("episode_label").getString() : std::string();
}

std::map<int64_t, std::string> EpisodeLabels(SQLite::Database& database) {
    SQLite::Statement query(database, "SELECT id, episode_label FROM recordings WHERE episode_label <> ''");
    std::map<int64_t, std::string> labels;
    while (query.executeStep()) labels[query.getColumn("id").getInt64()] = query.getColumn("episode_label").getString();
    return labels;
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
                             "name_pattern, extension, new_only) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, rule.Title);
    if (rule.ChannelId)
        insert.bind(2, *rule.ChannelId);
    else
        insert.bind(2);
    insert.bind(3, rule.Profile);
    insert.bind(4, rule.ProfilesFile);
    insert.bind(5, static_cast<int64_t>(rule.Pre.count()));
    insert.bind(6, static_cast<int64_t>(rule.Post.count()));
    insert.bind(7, rule.Folder);
    insert.bind(8, rule.NamePattern);
    insert.bind(9, rule.Extension);
    insert.bind(10, rule.NewOnly ? 1 : 0);
    insert.exec();
    return database.getLastInsertRowid();
}

RecordingPlan PlanForAiring(SQLite::Database& database, const Airing& airing, const SeriesRule& rule) {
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
    plan.File = UnusedFileName(database, (std::filesystem::path(rule.Folder) / name).string());
    return plan;
}

std::vector<int64_t> ExpandSeries(SQLite::Database& database, TimePoint now) {
    std::vector<int64_t> added;
    SQLite::Statement forgetSkipped(database, "DELETE FROM skipped_airings WHERE series_id = :series");
    for (const auto& [seriesId, rule] : ListSeries(database)) {
        // Judged again each time: an airing skipped for a recording since removed is recorded.
        forgetSkipped.bind(":series", seriesId);
        forgetSkipped.exec();
        forgetSkipped.reset();
        for (const Airing& airing : FindAirings(database, rule.Title, rule.ChannelId, now)) {
            if (HasAiring(database, seriesId, airing)) continue;
            if (rule.NewOnly) {
                if (const std::string reason = SkipReason(database, airing); !reason.empty()) {
                    NoteSkipped(database, seriesId, airing, reason);
                    continue;
                }
            }
            RecordingPlan plan = PlanForAiring(database, airing, rule);
            plan.SeriesId = seriesId;
            if (auto id = InsertRecording(database, plan)) {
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
                                     "DELETE FROM recordings WHERE id = ?1 OR (series_id = ?2 AND state IN ('scheduled', 'cancelled'))");
    dropRecordings.bind(1, recordingId);
    dropRecordings.bind(2, *recording->SeriesId);
    dropRecordings.exec();
    SQLite::Statement dropRule(database, "DELETE FROM series WHERE id = ?");
    dropRule.bind(1, *recording->SeriesId);
    dropRule.exec();
    transaction.commit();
    return recording;
}

}  // namespace schedule
