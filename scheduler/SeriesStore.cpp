#include "scheduler/SeriesStore.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <filesystem>

#include "scheduler/FileNames.h"
#include "scheduler/GuideStore.h"
#include "scheduler/RecordingStore.h"

namespace schedule {

namespace {

struct StoredRule {
    int64_t Id;
    SeriesRule Rule;
};

std::vector<StoredRule> ListSeries(SQLite::Database& database) {
    SQLite::Statement query(database,
                            "SELECT id, title, channel_id, profile, profiles_file, pre, post, folder, name_pattern, "
                            "extension FROM series ORDER BY id");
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

}  // namespace

int64_t InsertSeries(SQLite::Database& database, const SeriesRule& rule) {
    SQLite::Statement insert(database,
                             "INSERT INTO series(title, channel_id, profile, profiles_file, pre, post, folder, "
                             "name_pattern, extension) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)");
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
    for (const auto& [seriesId, rule] : ListSeries(database)) {
        for (const Airing& airing : FindAirings(database, rule.Title, rule.ChannelId, now)) {
            if (HasAiring(database, seriesId, airing)) continue;
            RecordingPlan plan = PlanForAiring(database, airing, rule);
            plan.SeriesId = seriesId;
            if (auto id = InsertRecording(database, plan)) added.push_back(*id);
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
