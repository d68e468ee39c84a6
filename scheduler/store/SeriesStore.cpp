/*
 * Keeps series rules in the series table and turns them into scheduled recordings. ExpandSeries
 * goes through every stored rule and asks the guide for its airings. It passes over airings the
 * rule or an earlier order already covers. For a rule for new episodes only it checks the episode
 * key against the schedule and the history, then either records the airing with the reason it was
 * planned or keeps it in skipped_airings with the reason it was passed over. ChangeSeries and
 * RemoveSeries open their own IMMEDIATE transaction and carry a rule's edits over to its
 * recordings still scheduled, while the other writers work inside the caller's transaction.
 */
#include "scheduler/store/SeriesStore.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <filesystem>

#include "scheduler/store/FileNames.h"
#include "scheduler/store/GuideStore.h"
#include "scheduler/store/HistoryStore.h"
#include "scheduler/store/RecordingStore.h"
#include "scheduler/readers/TextFolding.h"

namespace schedule {

namespace {

// A rule together with its row id, which SeriesRule does not hold itself.
struct StoredRule {
    int64_t Id;
    SeriesRule Rule;
};

// Ends in a space with no WHERE or ORDER BY, so callers append their own clause. The column names
// must stay the ones RuleFrom reads.
constexpr const char* kSelectSeries =
    "SELECT id, title, channel_id, profile, profiles_file, pre, post, folder, name_pattern, extension, new_only, "
    "keep_count, keep_days "
    "FROM series ";

// Reads columns by name, not position, so any query fed to it must expose these names, as the
// aliases in RulesByTitle do. A NULL channel_id leaves ChannelId empty, meaning every channel, and
// a NULL keep_count or keep_days leaves no limit. Paddings are stored as whole seconds.
StoredRule RuleFrom(SQLite::Statement& query) {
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
    if (const SQLite::Column count = query.getColumn("keep_count"); !count.isNull()) rule.KeepCount = count.getInt();
    if (const SQLite::Column days = query.getColumn("keep_days"); !days.isNull()) rule.KeepDays = days.getInt();
    return {query.getColumn("id").getInt64(), std::move(rule)};
}

// Ordered by id, so each expansion visits the rules in the same order.
std::vector<StoredRule> ListSeries(SQLite::Database& database) {
    SQLite::Statement query(database, std::string(kSelectSeries) + "ORDER BY id");
    std::vector<StoredRule> rules;
    while (query.executeStep()) rules.push_back(RuleFrom(query));
    return rules;
}

}  // namespace

// The LEFT JOIN keeps rules whose channel_id is NULL, and those get an empty channel name. In
// SQLite, COLLATE NOCASE folds only ASCII letters, so "abc" and "ABC" sort together but accented
// capitals do not.
std::vector<ListedRule> RulesByTitle(SQLite::Database& database) {
    SQLite::Statement query(database,
                            "SELECT s.id AS id, s.title AS title, s.channel_id AS channel_id, s.profile AS profile, "
                            "s.profiles_file AS profiles_file, s.pre AS pre, s.post AS post, s.folder AS folder, "
                            "s.name_pattern AS name_pattern, s.extension AS extension, s.new_only AS new_only, "
                            "s.keep_count AS keep_count, s.keep_days AS keep_days, c.name AS channel_name FROM series s LEFT JOIN channels c ON c.id = s.channel_id "
                            "ORDER BY s.title COLLATE NOCASE");
    std::vector<ListedRule> rules;
    while (query.executeStep()) {
        StoredRule stored = RuleFrom(query);
        const SQLite::Column channel = query.getColumn("channel_name");
        rules.push_back({stored.Id, std::move(stored.Rule), channel.isNull() ? "" : channel.getString()});
    }
    return rules;
}

namespace {

// The rule's recordings to come that still have its `old` padding (column "pre" or "post") take the new one.
void FollowPadding(SQLite::Database& database, int64_t seriesId, const char* column, std::chrono::seconds old,
                   std::chrono::seconds value) {
    // The column name is pasted into the SQL, so it must be "pre" or "post". Only scheduled
    // recordings that still carry the old value follow. For example, if pre goes from 60 to 120, a
    // recording at 60 becomes 120 while one set to 300 on its own stays at 300. When old equals
    // value, nothing changes.
    SQLite::Statement update(database, std::string("UPDATE recordings SET ") + column + " = :value WHERE series_id = "
                                       ":series_id AND state = :scheduled AND " + column + " = :old");
    update.bind(":value", static_cast<int64_t>(value.count()));
    update.bind(":old", static_cast<int64_t>(old.count()));
    update.bind(":series_id", seriesId);
    update.bind(":scheduled", std::string(StateName(RecordingState::Scheduled)));
    update.exec();
}

// The rule's recordings to come that still have its old profile take the new one, their
// files named for the new profile's container.
void FollowProfile(SQLite::Database& database, int64_t seriesId, const SeriesRule& old, const SeriesRule& rule) {
    // Every match is gathered before any update runs, so the SELECT has finished stepping before
    // rows change.
    SQLite::Statement query(database, "SELECT id, file FROM recordings WHERE series_id = :series_id AND state = :scheduled "
                                      "AND profile = :old");
    query.bind(":series_id", seriesId);
    query.bind(":scheduled", std::string(StateName(RecordingState::Scheduled)));
    query.bind(":old", old.Profile);
    std::vector<std::pair<int64_t, std::string>> files;
    while (query.executeStep())
        files.emplace_back(query.getColumn("id").getInt64(), query.getColumn("file").getString());
    RecordingWriter writer(database);
    SQLite::Statement update(database, "UPDATE recordings SET profile = :profile, file = :file WHERE id = :id");
    for (const auto& [id, file] : files) {
        update.reset();
        update.bind(":profile", rule.Profile);
        // std::filesystem replaces the part after the last dot, adding the dot when the new
        // extension lacks one: "/v/News.ts" with "mkv" becomes "/v/News.mkv".
        const std::string renamed = std::filesystem::path(file).replace_extension(rule.Extension).string();
        // When the extension is the same, the file keeps its exact name. Otherwise the renamed
        // path goes through writer.UnusedFileName, as new plans do.
        update.bind(":file", rule.Extension == old.Extension ? file : writer.UnusedFileName(renamed));
        update.bind(":id", id);
        update.exec();
    }
}

// What tells one episode of a title from another: its numbers, else its sub-title, else
// its description; empty when the guide gives none of them.
std::string EpisodeKey(const Airing& airing) {
    // Season or episode numbers win when either is present, and a missing one counts as 0: season
    // 2 with no episode gives "#2.0". The "sub-title:" and "description:" prefixes keep a
    // sub-title from matching an identical description.
    std::string which;
    if (airing.Season || airing.Episode)
        which = "#" + std::to_string(airing.Season.value_or(0)) + "." + std::to_string(airing.Episode.value_or(0));
    else if (!airing.SubTitle.empty())
        which = "sub-title:" + FoldCase(airing.SubTitle);
    else if (!airing.Description.empty())
        which = "description:" + FoldCase(airing.Description);
    // With no episode detail the key stays empty rather than holding only the title, so such
    // airings are never matched as the same episode.
    return which.empty() ? which : FoldCase(airing.Title) + "\n" + which;
}

// Why an episode is known already: planned, recorded whole and still on the schedule (unless
// its history entry was forgotten), or recorded whole in the history; empty when it is not.
Message KnownEpisode(SQLite::Database& database, const std::string& key) {
    // The ORDER BY puts a Done recording ahead of scheduled or running ones, then the lowest id
    // first. This makes "already-recorded" win over "already-planned" when both exist.
    SQLite::Statement query(database, "SELECT r.id, r.state FROM recordings r WHERE r.episode_key = :key "
                                      "AND r.state IN (:done, :scheduled, :running) AND NOT EXISTS (SELECT 1 FROM "
                                      "history h WHERE h.recording_id = r.id AND h.forgotten) "
                                      "ORDER BY r.state = :done DESC, r.id LIMIT 1");
    query.bind(":key", key);
    query.bind(":done", std::string(StateName(RecordingState::Done)));
    query.bind(":scheduled", std::string(StateName(RecordingState::Scheduled)));
    query.bind(":running", std::string(StateName(RecordingState::Running)));
    if (query.executeStep()) {
        const std::string id = query.getColumn("id").getString();
        return StateNamed(query.getColumn("state").getString()) == RecordingState::Done
                   ? Message{"skipped.already-recorded", {{"id", id}}, {}}
                   : Message{"skipped.already-planned", {{"id", id}}, {}};
    }
    // Reached only when no recording row matches, which covers episodes whose recording row no
    // longer matches this query.
    if (const std::optional<int64_t> entry = RecordedWholeInHistory(database, key))
        return Message{"skipped.in-history", {{"entry", std::to_string(*entry)}}, {}};
    return {};
}

// Why a rule for new episodes only records the airing of an episode that ended failed or
// partial before, a repeat too; empty when no such recording is in the history.
Message RecordAgainWhy(SQLite::Database& database, const std::string& key) {
    const std::optional<HistoryEntry> failed = FailedInHistory(database, key);
    // No failed or partial entry for the key means no reason to record again.
    if (!failed) return {};
    return Message{"planned.again",
                   {{"id", std::to_string(failed->RecordingId)}, {"state", std::string(StateName(failed->State))}},
                   {}};
}

// Why a rule for new episodes only passes over the airing; empty when it records it, then
// with `plannedWhy` set when it records an episode again.
Message SkipReason(SQLite::Database& database, const Airing& airing, Message& plannedWhy) {
    // plannedWhy is only looked up when the episode is not known, and it must arrive empty from
    // the caller.
    const std::string key = EpisodeKey(airing);
    // No key means no lookup: the airing can then be skipped only as a repeat.
    const Message known = key.empty() ? Message{} : KnownEpisode(database, key);
    if (known.Empty() && !key.empty()) plannedWhy = RecordAgainWhy(database, key);
    // A repeat is recorded anyway when its episode needs recording again. Example: the guide marks
    // an airing as previously shown and not new, and the key's last history entry failed. Then
    // known is empty, plannedWhy is "planned.again", and the empty result lets the airing be
    // planned.
    if (airing.PreviouslyShown && !airing.New && plannedWhy.Empty()) return Message{"skipped.repeat", {}, {}};
    return known;
}

void NotePlannedWhy(SQLite::Database& database, int64_t recordingId, const Message& why) {
    SQLite::Statement update(database, "UPDATE recordings SET planned_why = :why WHERE id = :id");
    // Kept in StoredForm, which SkippedAirings and other readers turn back with FromStoredForm.
    update.bind(":why", StoredForm(why));
    update.bind(":id", recordingId);
    update.exec();
}

// A keeping limit: NULL for none.
void BindLimit(SQLite::Statement& statement, const char* parameter, std::optional<int> limit) {
    // Binding without a value stores NULL.
    if (limit)
        statement.bind(parameter, *limit);
    else
        statement.bind(parameter);
}

void NoteSkipped(SQLite::Database& database, int64_t seriesId, const Airing& airing, const Message& reason) {
    // ExpandSeries deletes the rule's rows before each pass, so these rows reflect only the latest
    // judgement.
    SQLite::Statement insert(database,
                             "INSERT OR REPLACE INTO skipped_airings(series_id, channel_id, start, stop, title, "
                             "episode_label, reason) VALUES(:series, :channel, :start, :stop, :title, :label, :reason)");
    insert.bind(":series", seriesId);
    insert.bind(":channel", airing.ChannelId);
    insert.bind(":start", ToUnix(airing.Start));
    insert.bind(":stop", ToUnix(airing.Stop));
    insert.bind(":title", airing.Title);
    insert.bind(":label", EpisodeLabel(airing.Season, airing.Episode));
    insert.bind(":reason", StoredForm(reason));
    insert.exec();
}

}  // namespace

// The stored key is what KnownEpisode matches later. An airing without episode detail stores an
// empty key, and SkipReason never looks up an empty key.
void NoteEpisode(SQLite::Database& database, int64_t recordingId, const Airing& airing) {
    SQLite::Statement update(database, "UPDATE recordings SET episode_key = :key, episode_label = :label, "
                                       "sub_title = :sub_title WHERE id = :id");
    update.bind(":key", EpisodeKey(airing));
    update.bind(":sub_title", airing.SubTitle);
    update.bind(":label", EpisodeLabel(airing.Season, airing.Episode));
    update.bind(":id", recordingId);
    update.exec();
}

std::vector<SkippedAiring> SkippedAirings(SQLite::Database& database, TimePoint now) {
    // The inner JOIN leaves out rows whose channel is not in channels. "stop > now" keeps airings
    // still running or to come.
    SQLite::Statement query(database, "SELECT c.name AS channel, s.title, s.episode_label, s.reason, s.start, s.stop "
                                      "FROM skipped_airings s JOIN channels c ON c.id = s.channel_id "
                                      "WHERE s.stop > :now ORDER BY s.start, c.name");
    query.bind(":now", ToUnix(now));
    std::vector<SkippedAiring> skipped;
    while (query.executeStep())
        skipped.push_back({query.getColumn("channel").getString(), query.getColumn("title").getString(),
                           query.getColumn("episode_label").getString(), FromStoredForm(query.getColumn("reason").getString()),
                           FromUnix(query.getColumn("start").getInt64()), FromUnix(query.getColumn("stop").getInt64())});
    return skipped;
}

// An empty ChannelId is stored as NULL (every channel), paddings as seconds and NewOnly as 0 or 1.
// The returned id is the connection's last inserted rowid, so nothing else may insert on this
// connection between exec and the read.
int64_t InsertSeries(SQLite::Database& database, const SeriesRule& rule) {
    SQLite::Statement insert(database,
                             "INSERT INTO series(title, channel_id, profile, profiles_file, pre, post, folder, "
                             "name_pattern, extension, new_only, keep_count, keep_days) VALUES(:title, :channel_id, :profile, "
                             ":profiles_file, :pre, :post, :folder, :name_pattern, :extension, :new_only, :keep_count, "
                             ":keep_days)");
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
    BindLimit(insert, ":keep_count", rule.KeepCount);
    BindLimit(insert, ":keep_days", rule.KeepDays);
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
    // The pattern gives the name inside the rule's folder, and writer.UnusedFileName settles the
    // final path.
    plan.File = writer.UnusedFileName((std::filesystem::path(rule.Folder) / name).string());
    // Origin is set only when the guide channel is known, and it is what writer.PlannedFrom is
    // asked about in ExpandSeries.
    if (!airing.GuideChannel.empty()) plan.Origin = AiringOrigin{airing.GuideChannel, airing.Start, airing.Title};
    return plan;
}

// The statements are prepared once outside the loops and reset before each reuse. The writer is
// shared, so every plan in the pass draws file names from the same writer.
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
        // reset() lets the statement be bound again for the next rule.
        forgetSkipped.reset();
        for (const Airing& airing : FindAirings(database, rule.Title, rule.ChannelId, now)) {
            hasAiring.reset();
            hasAiring.bind(":series_id", seriesId);
            hasAiring.bind(":channel_id", airing.ChannelId);
            hasAiring.bind(":start", ToUnix(airing.Start));
            // An airing already ordered on its own is that same recording.
            if (hasAiring.executeStep() || writer.PlannedFrom({airing.GuideChannel, airing.Start, airing.Title}))
                continue;
            Message plannedWhy;
            if (rule.NewOnly) {
                if (const Message reason = SkipReason(database, airing, plannedWhy); !reason.Empty()) {
                    NoteSkipped(database, seriesId, airing, reason);
                    continue;
                }
            }
            RecordingPlan plan = PlanForAiring(writer, airing, rule);
            plan.SeriesId = seriesId;
            // Only an id returned from Insert leads to notes and an entry in the result. Because
            // the episode key is written right away, a later airing of the same episode in this
            // same pass can meet it in KnownEpisode.
            if (auto id = writer.Insert(plan)) {
                NoteEpisode(database, *id, airing);
                if (!plannedWhy.Empty()) NotePlannedWhy(database, *id, plannedWhy);
                added.push_back(*id);
            }
        }
    }
    return added;
}

std::optional<SeriesRule> FindSeries(SQLite::Database& database, int64_t seriesId) {
    SQLite::Statement query(database, std::string(kSelectSeries) + "WHERE id = :id");
    query.bind(":id", seriesId);
    if (!query.executeStep()) return std::nullopt;
    // The row id is dropped; the caller already has it.
    return RuleFrom(query).Rule;
}

bool ChangeSeries(SQLite::Database& database, int64_t seriesId, const SeriesChange& change, TimePoint now) {
    // IMMEDIATE takes the write lock before the old rule is read, so no other writer can change it
    // between the read and the update. If anything throws before commit, the Transaction rolls
    // everything back.
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    const std::optional<SeriesRule> old = FindSeries(database, seriesId);
    if (!old) return false;
    SeriesRule rule = *old;
    if (change.Pre) rule.Pre = *change.Pre;
    if (change.Post) rule.Post = *change.Post;
    if (change.Profile) {
        rule.Profile = change.Profile->Name;
        rule.Extension = change.Profile->Extension;
    }
    if (change.NewOnly) rule.NewOnly = *change.NewOnly;
    // Zero or less clears the limit. A KeepCount of 0 gives no limit, while 5 keeps 5. An unset
    // field leaves the old value.
    if (change.KeepCount) rule.KeepCount = *change.KeepCount > 0 ? change.KeepCount : std::nullopt;
    if (change.KeepDays) rule.KeepDays = *change.KeepDays > 0 ? change.KeepDays : std::nullopt;
    // Title, channel, folder, name pattern and profiles file are never changed here.
    SQLite::Statement update(database, "UPDATE series SET pre = :pre, post = :post, profile = :profile, "
                                       "extension = :extension, new_only = :new_only, keep_count = :keep_count, "
                                       "keep_days = :keep_days WHERE id = :id");
    BindLimit(update, ":keep_count", rule.KeepCount);
    BindLimit(update, ":keep_days", rule.KeepDays);
    update.bind(":pre", static_cast<int64_t>(rule.Pre.count()));
    update.bind(":post", static_cast<int64_t>(rule.Post.count()));
    update.bind(":profile", rule.Profile);
    update.bind(":extension", rule.Extension);
    update.bind(":new_only", rule.NewOnly ? 1 : 0);
    update.bind(":id", seriesId);
    update.exec();

    // Deleted recordings are planned again by a full ExpandSeries. That pass covers every rule,
    // not only this one, and its list of new ids is not used.
    if (rule.NewOnly != old->NewOnly) {
        // Which airings the rule records changes: its recordings to come are planned again.
        SQLite::Statement drop(database, "DELETE FROM recordings WHERE series_id = :series_id AND state = :scheduled");
        drop.bind(":series_id", seriesId);
        drop.bind(":scheduled", std::string(StateName(RecordingState::Scheduled)));
        drop.exec();
        ExpandSeries(database, now);
    } else {
        // Always called; when a padding is unchanged the update rewrites only equal values.
        FollowPadding(database, seriesId, "pre", old->Pre, rule.Pre);
        FollowPadding(database, seriesId, "post", old->Post, rule.Post);
        // Recordings are only touched when the profile name differs. A change of extension alone,
        // under the same name, leaves their files as they are.
        if (rule.Profile != old->Profile) FollowProfile(database, seriesId, *old, rule);
    }
    transaction.commit();
    return true;
}

// Running and done recordings of the rule stay in recordings.
bool RemoveSeries(SQLite::Database& database, int64_t seriesId, std::optional<int64_t> askedThrough) {
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    // Taken off as any recording is (one running stays until its recorder has ended); the
    // rule's cancelled ones go below.
    if (askedThrough)
        if (const std::optional<Recording> asked = FindRecording(database, *askedThrough); asked && asked->SeriesId == seriesId)
            TakeOffSchedule(database, *asked);
    // The recordings taken off one by one go too: they only kept the rule from planning them again.
    SQLite::Statement dropRecordings(database, "DELETE FROM recordings WHERE series_id = :series_id AND state IN "
                                               "(:scheduled, :cancelled)");
    dropRecordings.bind(":series_id", seriesId);
    dropRecordings.bind(":scheduled", std::string(StateName(RecordingState::Scheduled)));
    dropRecordings.bind(":cancelled", std::string(StateName(RecordingState::Cancelled)));
    dropRecordings.exec();
    SQLite::Statement dropRule(database, "DELETE FROM series WHERE id = :id");
    dropRule.bind(":id", seriesId);
    // The deletes above run and are committed even when no series row had this id. The result only
    // reports whether the rule row existed.
    const bool removed = dropRule.exec() > 0;
    transaction.commit();
    return removed;
}

}  // namespace schedule
