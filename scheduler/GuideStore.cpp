/*
 * Streams an XMLTV file through ReadXmltv, upserting channels and programmes in one immediate
 * transaction stamped with a new generation number. Older-generation programmes inside each
 * channel's covered span are then deleted, missing stops are filled from the next start, and guide
 * channels are linked to the channel list. PruneGuide drops programmes that ended long ago.
 * FindAirings, FirstAiring and FindAiring read airings back through the shared kAiringColumns
 * query and AiringRow, which keep only programmes whose guide channel is linked to a listed
 * channel.
 */
#include "scheduler/GuideStore.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <unordered_map>

#include "scheduler/ChannelStore.h"
#include "scheduler/TextFolding.h"

namespace schedule {

namespace {

// Joins with newlines and no trailing one; an empty list gives an empty text.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

// The earliest start and the latest stop (or start, when there is no stop) of one channel's
// programmes in this file.
struct Covered {
    int64_t from, to;
};

// Titles repeat through a guide: each is folded once, within a bounded cache.
class TitleKeys {
public:
    // The whole cache is cleared once it passes 4096 titles, which bounds memory. The returned
    // reference is used before the next call, since that call may clear the entry.
    const std::string& Of(const std::string& title) {
        if (keys_.size() > 4096) keys_.clear();
        auto found = keys_.find(title);
        if (found == keys_.end()) found = keys_.emplace(title, FoldCase(title)).first;
        return found->second;
    }

private:
    std::unordered_map<std::string, std::string> keys_;
};

// An absent value is bound as SQL NULL.
void BindOptional(SQLite::Statement& statement, const char* name, const std::optional<int>& value) {
    if (value)
        statement.bind(name, *value);
    else
        statement.bind(name);
}

// The message when not one programme had a readable start: the count, then the first samples with
// their lines.
std::string Unreadable(const std::string& location, const GuideReadCounts& read) {
    std::string text = location + ": not one programme has a start that is an XMLTV time (" +
                       std::to_string(read.unreadableStarts) + " unreadable";
    for (const UnreadableTime& time : read.firstUnreadable)
        text += "; line " + std::to_string(time.Line) + ": \"" + time.Text + "\"";
    return text + ")";
}

}  // namespace

GuideImportCounts ImportGuide(SQLite::Database& database, const std::string& location, const FetchLimits& limits) {
    InputBytes input = InputBytes::Open(location, limits);
    // The indexes of a large guide's programmes are written faster with more pages in memory:
    // a fixed bound, whatever the guide's size, given back after the import so that a
    // connection kept open (serve's) holds no more than its own cache.
    const int64_t cacheBefore = database.execAndGet("PRAGMA cache_size").getInt64();
    // A negative cache_size is counted in KiB, so -32768 asks for 32 MiB.
    database.exec("PRAGMA cache_size = -32768");
    GuideImportCounts counts;
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    // With programmes stored up to generation 4 this import writes 5; an empty table gives 1.
    // Every row written or rewritten here carries it, which lets the deletion below tell kept rows
    // from replaced ones.
    const int64_t generation = database.execAndGet("SELECT coalesce(max(generation), 0) + 1 FROM programmes").getInt64();

    // The upsert's RETURNING yields the row id on both insert and conflict, so an existing channel
    // keeps its id and gets the new names.
    SQLite::Statement addChannel(database,
                                 "INSERT INTO guide_channels(xmltv_id, display_name, name_keys) VALUES(:id, :names, :keys) "
                                 "ON CONFLICT(xmltv_id) DO UPDATE SET display_name = excluded.display_name, "
                                 "name_keys = excluded.name_keys RETURNING id");
    // The no-op update makes RETURNING give the existing row's id on conflict, which DO NOTHING
    // would not; its names stay as they were.
    SQLite::Statement addUndescribedChannel(database,
                                            "INSERT INTO guide_channels(xmltv_id) VALUES(:id) "
                                            "ON CONFLICT(xmltv_id) DO UPDATE SET xmltv_id = xmltv_id RETURNING id");
    // Keyed on channel and start: a programme at an already stored start overwrites that row's
    // fields and takes the new generation.
    SQLite::Statement addProgramme(
        database,
        "INSERT INTO programmes(guide_channel_id, start, stop, title, title_key, sub_title, description, episode, "
        "season, episode_number, part, is_new, previously_shown, generation, search_key) "
        "VALUES(:channel, :start, :stop, :title, :title_key, :sub_title, :description, :episode, :season, "
        ":episode_number, :part, :new, :previously_shown, :generation, :search_key) "
        "ON CONFLICT(guide_channel_id, start) DO UPDATE SET stop = excluded.stop, title = excluded.title, "
        "title_key = excluded.title_key, sub_title = excluded.sub_title, description = excluded.description, "
        "episode = excluded.episode, season = excluded.season, episode_number = excluded.episode_number, "
        "part = excluded.part, is_new = excluded.is_new, previously_shown = excluded.previously_shown, "
        "generation = excluded.generation, search_key = excluded.search_key");

    // The guide's channels and their names: the memory this takes grows with channels, not programmes.
    std::unordered_map<std::string, std::vector<std::string>> declared;
    // XMLTV id to row id, so each channel is written once per import before its programmes use it.
    std::unordered_map<std::string, int64_t> ids;
    auto idOf = [&](const std::string& xmltvId) {
        if (auto found = ids.find(xmltvId); found != ids.end()) return found->second;
        // A programme may name a channel the guide does not describe.
        addUndescribedChannel.bind(":id", xmltvId);
        addUndescribedChannel.executeStep();
        const int64_t id = addUndescribedChannel.getColumn("id").getInt64();
        addUndescribedChannel.reset();
        return ids[xmltvId] = id;
    };
    std::unordered_map<int64_t, Covered> covered;
    TitleKeys titleKeys;

    counts.read = ReadXmltv(
        [&input](char* buffer, size_t size) { return input.Read(buffer, size); }, input.Name(),
        [&](const GuideChannel& channel) {
            // Names gather across repeated declarations of one channel id, without duplicates and
            // up to kMostDisplayNames; the row is rewritten each time with the whole list and its
            // folded keys, one per line in the same order.
            std::vector<std::string>& names = declared[channel.Id];
            for (const std::string& name : channel.DisplayNames)
                if (names.size() < kMostDisplayNames && std::find(names.begin(), names.end(), name) == names.end())
                    names.push_back(name);
            std::vector<std::string> keys;
            for (const std::string& name : names) keys.push_back(FoldCase(name));
            addChannel.bind(":id", channel.Id);
            addChannel.bind(":names", JoinLines(names));
            addChannel.bind(":keys", JoinLines(keys));
            addChannel.executeStep();
            ids[channel.Id] = addChannel.getColumn("id").getInt64();
            addChannel.reset();
        },
        [&](const Programme& programme) {
            const int64_t id = idOf(programme.ChannelId);
            const int64_t start = ToUnix(programme.Start);
            // Without a stop the span uses the start; the stop is bound NULL and filled after the
            // read.
            const int64_t stop = programme.Stop ? ToUnix(*programme.Stop) : start;
            auto [span, fresh] = covered.try_emplace(id, Covered{start, stop});
            // The span widens with each programme: programmes at 100–200 and 300–400 give a
            // covered span of 100–400.
            if (!fresh) span->second = {std::min(span->second.from, start), std::max(span->second.to, stop)};
            addProgramme.bind(":channel", id);
            addProgramme.bind(":start", start);
            if (programme.Stop)
                addProgramme.bind(":stop", stop);
            else
                addProgramme.bind(":stop");
            addProgramme.bind(":title", programme.Title);
            addProgramme.bind(":title_key", titleKeys.Of(programme.Title));
            addProgramme.bind(":sub_title", programme.SubTitle);
            addProgramme.bind(":description", programme.Description);
            addProgramme.bind(":episode", programme.Episode.Onscreen);
            BindOptional(addProgramme, ":season", programme.Episode.Season);
            BindOptional(addProgramme, ":episode_number", programme.Episode.Episode);
            BindOptional(addProgramme, ":part", programme.Episode.Part);
            addProgramme.bind(":new", programme.New ? 1 : 0);
            addProgramme.bind(":previously_shown", programme.PreviouslyShown ? 1 : 0);
            addProgramme.bind(":generation", generation);
            addProgramme.bind(":search_key", SearchKey(programme.Title, programme.SubTitle, programme.Description));
            addProgramme.exec();
            addProgramme.reset();
        });
    // Only when nothing was readable and some starts were not: the throw leaves the transaction
    // uncommitted, so the stored guide stays whole.
    if (counts.read.programmes == 0 && counts.read.unreadableStarts > 0)
        throw GuideReadError(Unreadable(input.Name(), counts.read));

    SQLite::Statement dropReplaced(database,
                                   "DELETE FROM programmes WHERE guide_channel_id = :channel AND start >= :from "
                                   "AND start < :to AND generation <> :generation");
    // Old programmes starting within [from, to) of a channel in the file go. With a span of
    // 100–400, an old row at 250 is deleted and one at 400 is kept, and channels absent from the
    // file keep everything.
    for (const auto& [id, span] : covered) {
        dropReplaced.bind(":channel", id);
        dropReplaced.bind(":from", span.from);
        dropReplaced.bind(":to", span.to);
        dropReplaced.bind(":generation", generation);
        dropReplaced.exec();
        dropReplaced.reset();
    }
    // Any NULL stop, this import's or an earlier one's, takes the next start on the same channel;
    // a channel's last programme with no stop keeps NULL.
    database.exec(
        "UPDATE programmes SET stop = (SELECT min(next.start) FROM programmes next "
        "WHERE next.guide_channel_id = programmes.guide_channel_id AND next.start > programmes.start) "
        "WHERE stop IS NULL");
    LinkGuideChannels(database);

    // Counts rows stamped with this generation, so two programmes of the file at the same channel
    // and start count once.
    SQLite::Statement stored(database, "SELECT count(*) AS programmes FROM programmes WHERE generation = :generation");
    stored.bind(":generation", generation);
    stored.executeStep();
    counts.storedProgrammes = static_cast<size_t>(stored.getColumn("programmes").getInt64());
    // Only channels the file declares are counted, not those named solely by programmes.
    counts.storedChannels = declared.size();
    SQLite::Statement linked(database, "SELECT xmltv_id FROM guide_channels WHERE channel_id IS NOT NULL");
    while (linked.executeStep()) counts.linkedChannels += declared.count(linked.getColumn("xmltv_id").getString());
    transaction.commit();
    database.exec("PRAGMA cache_size = " + std::to_string(cacheBefore));
    return counts;
}

// A programme without a stop counts as ending one second after its start: with a limit of 1000, a
// start of 998 is deleted and one of 999 is kept. Returns the number of rows deleted.
size_t PruneGuide(SQLite::Database& database, TimePoint endedBefore) {
    SQLite::Statement prune(database, "DELETE FROM programmes WHERE COALESCE(stop, start + 1) < :before");
    prune.bind(":before", ToUnix(endedBefore));
    return static_cast<size_t>(prune.exec());
}

namespace {

// The inner joins drop programmes whose guide channel is not linked to a listed channel; the
// trailing space lets a WHERE clause be appended.
constexpr const char* kAiringColumns =
    "SELECT c.id AS channel_id, c.name AS channel_name, p.title, p.sub_title, p.description, "
    "p.start, p.stop, p.season, p.episode_number, p.is_new, p.previously_shown, "
    "g.xmltv_id AS guide_channel "
    "FROM programmes p JOIN guide_channels g ON g.id = p.guide_channel_id "
    "JOIN channels c ON c.id = g.channel_id ";

// A NULL season or episode becomes nullopt. The callers' conditions leave out rows with a NULL
// stop: "stop > :now" is never true for NULL, and FindAiring tests it.
Airing AiringRow(SQLite::Statement& query) {
    auto optionalNumber = [&query](const char* name) {
        const SQLite::Column column = query.getColumn(name);
        return column.isNull() ? std::nullopt : std::optional<int>(column.getInt());
    };
    Airing airing;
    airing.ChannelId = query.getColumn("channel_id").getInt64();
    airing.ChannelName = query.getColumn("channel_name").getString();
    airing.Title = query.getColumn("title").getString();
    airing.SubTitle = query.getColumn("sub_title").getString();
    airing.Description = query.getColumn("description").getString();
    airing.Start = FromUnix(query.getColumn("start").getInt64());
    airing.Stop = FromUnix(query.getColumn("stop").getInt64());
    airing.GuideChannel = query.getColumn("guide_channel").getString();
    airing.Season = optionalNumber("season");
    airing.Episode = optionalNumber("episode_number");
    airing.New = query.getColumn("is_new").getInt() != 0;
    airing.PreviouslyShown = query.getColumn("previously_shown").getInt() != 0;
    return airing;
}

}  // namespace

namespace {

// The airings of a title to come, earliest first: read along the index on (title_key, start).
SQLite::Statement AiringsOfTitle(SQLite::Database& database, const std::string& title, std::optional<int64_t> channelId,
                                 TimePoint now, const std::string& limit) {
    // When no channel id is given, :channel stays unbound, which SQLite reads as NULL, so the test
    // accepts every channel. Airings at the same start are ordered by channel name.
    SQLite::Statement query(database, std::string(kAiringColumns) +
                                          "WHERE p.title_key = :title AND p.stop > :now AND (:channel IS NULL OR c.id = :channel) "
                                          "ORDER BY p.start, c.name" + limit);
    // The title is matched through its folded key, so "NEWS" finds "News".
    query.bind(":title", FoldCase(title));
    query.bind(":now", ToUnix(now));
    if (channelId) query.bind(":channel", *channelId);
    return query;
}

}  // namespace

std::vector<Airing> FindAirings(SQLite::Database& database, const std::string& title,
                                std::optional<int64_t> channelId, TimePoint now) {
    SQLite::Statement query = AiringsOfTitle(database, title, channelId, now, "");
    std::vector<Airing> airings;
    while (query.executeStep()) airings.push_back(AiringRow(query));
    return airings;
}

// With LIMIT 1 the first row of the earliest-first order is the next airing, or none.
std::optional<Airing> FirstAiring(SQLite::Database& database, const std::string& title,
                                  std::optional<int64_t> channelId, TimePoint now) {
    SQLite::Statement query = AiringsOfTitle(database, title, channelId, now, " LIMIT 1");
    if (!query.executeStep()) return std::nullopt;
    return AiringRow(query);
}

// Gives nothing when the programme has no stop or its channel is not linked.
std::optional<Airing> FindAiring(SQLite::Database& database, int64_t programmeId) {
    SQLite::Statement query(database, std::string(kAiringColumns) + "WHERE p.id = :id AND p.stop IS NOT NULL");
    query.bind(":id", programmeId);
    if (!query.executeStep()) return std::nullopt;
    return AiringRow(query);
}

}  // namespace schedule
