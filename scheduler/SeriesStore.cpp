/*
 * Stores series rules in the series table and turns them into recordings. ExpandSeries reads every
 * rule in id order and asks the guide for each rule's airings. It skips any airing that already
 * has a recording, either because the same rule booked it at that channel and start, or because
 * another recording was planned from the same guide entry. Each remaining airing becomes a plan
 * built by PlanForAiring, tagged with the rule's id and inserted through one shared
 * RecordingWriter. RemoveSeriesOf reverses this inside a single immediate transaction.
 */
#include "scheduler/SeriesStore.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <filesystem>

#include "scheduler/FileNames.h"
#include "scheduler/GuideStore.h"
#include "scheduler/RecordingStore.h"

namespace schedule {

namespace {

// Pairs a rule with its row id, which SeriesRule does not carry, so ExpandSeries can mark each new
// recording with the series it came from.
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
        rule.Title = query.getColumn("title").getString();
        // A NULL channel_id leaves ChannelId empty, which a rule reads as every channel.
        if (!query.getColumn("channel_id").isNull()) rule.ChannelId = query.getColumn("channel_id").getInt64();
        rule.Profile = query.getColumn("profile").getString();
        rule.ProfilesFile = query.getColumn("profiles_file").getString();
        // Margins are stored as whole seconds and are read back the same way InsertSeries wrote
        // them.
        rule.Pre = std::chrono::seconds(query.getColumn("pre").getInt64());
        rule.Post = std::chrono::seconds(query.getColumn("post").getInt64());
        rule.Folder = query.getColumn("folder").getString();
        rule.NamePattern = query.getColumn("name_pattern").getString();
        rule.Extension = query.getColumn("extension").getString();
        rules.push_back({query.getColumn("id").getInt64(), std::move(rule)});
    }
    return rules;
}

}  // namespace

int64_t InsertSeries(SQLite::Database& database, const SeriesRule& rule) {
    SQLite::Statement insert(database,
                             "INSERT INTO series(title, channel_id, profile, profiles_file, pre, post, folder, "
                             "name_pattern, extension) VALUES(:title, :channel_id, :profile, :profiles_file, :pre, "
                             ":post, :folder, :name_pattern, :extension)");
    insert.bind(":title", rule.Title);
    // bind with no value binds NULL, which ListSeries reads back as an empty ChannelId.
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
    insert.exec();
    // This is the id SQLite gave the row just inserted on this connection.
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
    // The writer takes the folder-joined name and decides the final path, so two airings whose
    // names come out the same do not share a file.
    plan.File = writer.UnusedFileName((std::filesystem::path(rule.Folder) / name).string());
    // An airing with no guide channel gets no Origin, so a later PlannedFrom check cannot match
    // it.
    if (!airing.GuideChannel.empty()) plan.Origin = AiringOrigin{airing.GuideChannel, airing.Start, airing.Title};
    return plan;
}

std::vector<int64_t> ExpandSeries(SQLite::Database& database, TimePoint now) {
    RecordingWriter writer(database);
    // Prepared once and then reset and rebound for each airing, instead of being compiled again
    // inside the loop.
    SQLite::Statement hasAiring(database,
                                "SELECT 1 FROM recordings WHERE series_id = :series_id AND channel_id = :channel_id "
                                "AND start = :start");
    std::vector<int64_t> added;
    for (const auto& [seriesId, rule] : ListSeries(database)) {
        for (const Airing& airing : FindAirings(database, rule.Title, rule.ChannelId, now)) {
            // reset is needed before rebinding, because the previous airing's step left the
            // statement on a row or at its end.
            hasAiring.reset();
            hasAiring.bind(":series_id", seriesId);
            hasAiring.bind(":channel_id", airing.ChannelId);
            hasAiring.bind(":start", ToUnix(airing.Start));
            // An airing already ordered on its own is that same recording.
            if (hasAiring.executeStep() || writer.PlannedFrom({airing.GuideChannel, airing.Start, airing.Title}))
                continue;
            RecordingPlan plan = PlanForAiring(writer, airing, rule);
            plan.SeriesId = seriesId;
            // Insert can return no id; that airing is then left out of the ids this function
            // returns.
            if (auto id = writer.Insert(plan)) added.push_back(*id);
        }
    }
    return added;
}

std::optional<Recording> RemoveSeriesOf(SQLite::Database& database, int64_t recordingId) {
    // IMMEDIATE takes the write lock before the read, so the recording and its series cannot
    // change between FindRecording and the deletes.
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    std::optional<Recording> recording = FindRecording(database, recordingId);
    // A missing recording, or one not made by a series, returns before anything is deleted. The
    // transaction is dropped without a commit.
    if (!recording || !recording->SeriesId) return std::nullopt;
    // The recording given is deleted whatever its state, while the rule's other recordings go only
    // if they are scheduled or cancelled. Running or finished ones stay.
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
    // The recording is returned as it was read before the deletes.
    return recording;
}

}  // namespace schedule
