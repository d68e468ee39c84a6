/*
 * Imports an XMLTV guide into SQLite and answers questions about coming airings. ImportGuide
 * streams the guide through ReadXmltv into a GuideWriter inside one immediate transaction. The
 * writer upserts channels and programmes, tags each programme with a fresh generation, and tracks
 * the time span each channel covers. After reading, the steps that follow must run in order:
 * programmes of older generations within those spans are dropped, open stops are closed, channels
 * are linked again and counts are taken. PruneGuide removes programmes that have ended, and the
 * airing queries join programmes to channels through their linked guide channels.
 */
#include "scheduler/store/GuideStore.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <unordered_map>

#include "scheduler/store/ChannelStore.h"
#include "scheduler/readers/TextFolding.h"

namespace schedule {

namespace {

// One line per element, joined with "\n"; an empty vector gives "".
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

// The earliest start and latest stop, as Unix seconds, of one guide channel's programmes in this
// import.
struct Covered {
    int64_t from, to;
};

// Titles repeat through a guide: each is folded once, within a bounded cache.
class TitleKeys {
public:
    // Past 4096 entries the whole cache is dropped, which invalidates earlier references, so each
    // returned key is bound at once.
    const std::string& Of(const std::string& title) {
        if (keys_.size() > 4096) keys_.clear();
        auto found = keys_.find(title);
        if (found == keys_.end()) found = keys_.emplace(title, FoldCase(title)).first;
        return found->second;
    }

private:
    std::unordered_map<std::string, std::string> keys_;
};

// An absent value is bound as NULL.
void BindOptional(SQLite::Statement& statement, const char* name, const std::optional<int>& value) {
    if (value)
        statement.bind(name, *value);
    else
        statement.bind(name);
}

std::string Unreadable(const std::string& location, const GuideReadCounts& read) {
    std::string text = location + ": not one programme has a start that is an XMLTV time (" +
                       std::to_string(read.unreadableStarts) + " unreadable";
    for (const UnreadableTime& time : read.firstUnreadable)
        text += "; line " + std::to_string(time.Line) + ": \"" + time.Text + "\"";
    return text + ")";
}

// A page cache of another size for as long as it lives, then the connection's own again.
class LargerPageCache {
public:
    // The previous size is read before the new one is set, so it can be restored. A negative
    // cache_size is in KiB in SQLite, so -32768 is about 32 MiB.
    LargerPageCache(SQLite::Database& database, int64_t size)
        : database_(database), before_(database.execAndGet("PRAGMA cache_size").getInt64()) {
        database_.exec("PRAGMA cache_size = " + std::to_string(size));
    }
    // Errors are swallowed because a destructor may run during unwinding, where throwing would
    // terminate.
    ~LargerPageCache() {
        try {
            database_.exec("PRAGMA cache_size = " + std::to_string(before_));
        } catch (const SQLite::Exception&) {
            // Setting a cache size touches no file and fails only with the connection itself.
        }
    }
    LargerPageCache(const LargerPageCache&) = delete;
    LargerPageCache& operator=(const LargerPageCache&) = delete;

private:
    SQLite::Database& database_;
    const int64_t before_;
};

// Writes one guide in the caller's transaction: its channels, then its programmes as
// they are read, each under the import's generation, so that what a channel's programmes
// of this guide replace is told apart afterwards.
class GuideWriter {
public:
    // The generation is one past the highest stored, or 1 on an empty table. It is read under the
    // caller's immediate transaction, so no other writer takes the same number. A channel's number
    // and logo keep their stored values when the guide gives them empty. The undescribed insert
    // uses a no-op update rather than DO NOTHING, so RETURNING yields the id of an existing row
    // too.
    explicit GuideWriter(SQLite::Database& database)
        : database_(database),
          generation_(database.execAndGet("SELECT coalesce(max(generation), 0) + 1 FROM programmes").getInt64()),
          addChannel_(database,
                      "INSERT INTO guide_channels(xmltv_id, display_name, name_keys, number, logo) "
                      "VALUES(:id, :names, :keys, :number, :logo) "
                      "ON CONFLICT(xmltv_id) DO UPDATE SET display_name = excluded.display_name, "
                      "name_keys = excluded.name_keys, "
                      "number = CASE WHEN excluded.number <> '' THEN excluded.number ELSE number END, "
                      "logo = CASE WHEN excluded.logo <> '' THEN excluded.logo ELSE logo END RETURNING id"),
          addUndescribedChannel_(database,
                                 "INSERT INTO guide_channels(xmltv_id) VALUES(:id) "
                                 "ON CONFLICT(xmltv_id) DO UPDATE SET xmltv_id = xmltv_id RETURNING id"),
          addProgramme_(
              database,
              "INSERT INTO programmes(guide_channel_id, start, stop, title, title_key, sub_title, description, episode, "
              "season, episode_number, part, is_new, previously_shown, generation, search_key, categories) "
              "VALUES(:channel, :start, :stop, :title, :title_key, :sub_title, :description, :episode, :season, "
              ":episode_number, :part, :new, :previously_shown, :generation, :search_key, :categories) "
              "ON CONFLICT(guide_channel_id, start) DO UPDATE SET stop = excluded.stop, title = excluded.title, "
              "title_key = excluded.title_key, sub_title = excluded.sub_title, description = excluded.description, "
              "episode = excluded.episode, season = excluded.season, episode_number = excluded.episode_number, "
              "part = excluded.part, is_new = excluded.is_new, previously_shown = excluded.previously_shown, "
              "generation = excluded.generation, search_key = excluded.search_key, categories = excluded.categories") {}

    // The declarations of one channel id are merged: each display name counts.
    void AddChannel(const GuideChannel& channel) {
        // Names merge across repeated declarations, without duplicates, up to kMostDisplayNames.
        // For example, "A" and then "A", "B" store "A\nB", and the folded keys are rebuilt from
        // the whole merged list.
        std::vector<std::string>& names = declared_[channel.Id];
        for (const std::string& name : channel.DisplayNames)
            if (names.size() < kMostDisplayNames && std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        std::vector<std::string> keys;
        for (const std::string& name : names) keys.push_back(FoldCase(name));
        addChannel_.bind(":id", channel.Id);
        addChannel_.bind(":names", JoinLines(names));
        addChannel_.bind(":keys", JoinLines(keys));
        addChannel_.bind(":number", channel.Number);
        addChannel_.bind(":logo", channel.Logo);
        addChannel_.executeStep();
        // Remembered so programmes of this channel need no lookup.
        ids_[channel.Id] = addChannel_.getColumn("id").getInt64();
        addChannel_.reset();
    }

    void AddProgramme(const Programme& programme) {
        const int64_t id = IdOf(programme.ChannelId);
        const int64_t start = ToUnix(programme.Start);
        // With no stop, the start alone counts toward the covered span, and the stop is stored as
        // NULL for EndOpenProgrammes to fill.
        const int64_t stop = programme.Stop ? ToUnix(*programme.Stop) : start;
        auto [span, fresh] = covered_.try_emplace(id, Covered{start, stop});
        // The span only widens: it runs from the earliest start to the latest stop seen.
        if (!fresh) span->second = {std::min(span->second.from, start), std::max(span->second.to, stop)};
        addProgramme_.bind(":channel", id);
        addProgramme_.bind(":start", start);
        if (programme.Stop)
            addProgramme_.bind(":stop", stop);
        else
            addProgramme_.bind(":stop");
        addProgramme_.bind(":title", programme.Title);
        // An existing row at the same channel and start is rewritten whole, its generation
        // included, so a programme this guide repeats counts as this guide's.
        addProgramme_.bind(":title_key", titleKeys_.Of(programme.Title));
        addProgramme_.bind(":sub_title", programme.SubTitle);
        addProgramme_.bind(":description", programme.Description);
        addProgramme_.bind(":episode", programme.Episode.Onscreen);
        BindOptional(addProgramme_, ":season", programme.Episode.Season);
        BindOptional(addProgramme_, ":episode_number", programme.Episode.Episode);
        BindOptional(addProgramme_, ":part", programme.Episode.Part);
        addProgramme_.bind(":new", programme.New ? 1 : 0);
        addProgramme_.bind(":previously_shown", programme.PreviouslyShown ? 1 : 0);
        addProgramme_.bind(":generation", generation_);
        addProgramme_.bind(":search_key", SearchKey(programme.Title, programme.SubTitle, programme.Description));
        addProgramme_.bind(":categories", JoinLines(programme.Categories));
        addProgramme_.exec();
        addProgramme_.reset();
    }

    // For each channel, the programmes kept before within the time this guide covers go.
    void DropReplaced() {
        // Only rows starting within [from, to) go. For example, with a span from 10:00 to 22:00,
        // an older programme at 21:00 is deleted and one at 22:00 stays.
        SQLite::Statement drop(database_,
                               "DELETE FROM programmes WHERE guide_channel_id = :channel AND start >= :from "
                               "AND start < :to AND generation <> :generation");
        for (const auto& [id, span] : covered_) {
            drop.bind(":channel", id);
            drop.bind(":from", span.from);
            drop.bind(":to", span.to);
            drop.bind(":generation", generation_);
            drop.exec();
            drop.reset();
        }
    }

    // A programme without a stop ends where the next one of its channel starts.
    void EndOpenProgrammes() {
        // The channel's latest programme has no later start, so its stop stays NULL. Those rows
        // never match the airing queries, which require a stop.
        database_.exec(
            "UPDATE programmes SET stop = (SELECT min(next.start) FROM programmes next "
            "WHERE next.guide_channel_id = programmes.guide_channel_id AND next.start > programmes.start) "
            "WHERE stop IS NULL");
    }

    // What the database holds of this guide afterwards.
    void CountStored(GuideImportCounts& counts) {
        // Programmes counted include rows this import updated. Linked channels counts only
        // channels this guide declared, not those named only by programmes.
        SQLite::Statement stored(database_,
                                 "SELECT count(*) AS programmes FROM programmes WHERE generation = :generation");
        stored.bind(":generation", generation_);
        stored.executeStep();
        counts.storedProgrammes = static_cast<size_t>(stored.getColumn("programmes").getInt64());
        counts.storedChannels = declared_.size();
        SQLite::Statement linked(database_, "SELECT xmltv_id FROM guide_channels WHERE channel_id IS NOT NULL");
        while (linked.executeStep()) counts.linkedChannels += declared_.count(linked.getColumn("xmltv_id").getString());
    }

private:
    // A programme may name a channel the guide does not describe.
    int64_t IdOf(const std::string& xmltvId) {
        // A channel named only by a programme gets a row holding nothing but its XMLTV id.
        if (auto found = ids_.find(xmltvId); found != ids_.end()) return found->second;
        addUndescribedChannel_.bind(":id", xmltvId);
        addUndescribedChannel_.executeStep();
        const int64_t id = addUndescribedChannel_.getColumn("id").getInt64();
        addUndescribedChannel_.reset();
        return ids_[xmltvId] = id;
    }

    SQLite::Database& database_;
    const int64_t generation_;
    SQLite::Statement addChannel_, addUndescribedChannel_, addProgramme_;
    // The guide's channels and their names: the memory this takes grows with channels, not programmes.
    std::unordered_map<std::string, std::vector<std::string>> declared_;
    std::unordered_map<std::string, int64_t> ids_;
    // Keyed by the guide_channels row id, for DropReplaced.
    std::unordered_map<int64_t, Covered> covered_;
    TitleKeys titleKeys_;
};

}  // namespace

// The cache object is created before the transaction, so it is destroyed after the transaction
// ends. IMMEDIATE takes the write lock at the start. If anything throws before commit, the
// transaction's destructor rolls back and the database is left as it was.
GuideImportCounts ImportGuide(SQLite::Database& database, const std::string& location, const FetchLimits& limits,
                              const std::string& shownAs) {
    InputBytes input = InputBytes::Open(location, limits, shownAs);
    // The indexes of a large guide's programmes are written faster with more pages in memory:
    // a fixed bound, whatever the guide's size, given back after the import, whatever its
    // end, so that a connection kept open (serve's) holds no more than its own cache.
    const LargerPageCache largerCache(database, -32768);
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    GuideWriter writer(database);
    GuideImportCounts counts;
    counts.read = ReadXmltv([&input](char* buffer, size_t size) { return input.Read(buffer, size); }, input.Name(),
                            [&writer](const GuideChannel& channel) { writer.AddChannel(channel); },
                            [&writer](const Programme& programme) { writer.AddProgramme(programme); });
    // When no programme could be read and some starts were unreadable, the import stops here and
    // keeps nothing; a guide with no programmes at all goes on.
    if (counts.read.programmes == 0 && counts.read.unreadableStarts > 0)
        throw GuideReadError(Unreadable(input.Name(), counts.read));
    // Replaced rows go before open stops are closed, so a stop is taken from a programme that
    // survives. Linking comes before counting, so the counts see the new links.
    writer.DropReplaced();
    writer.EndOpenProgrammes();
    LinkGuideChannels(database);
    writer.CountStored(counts);
    transaction.commit();
    return counts;
}

size_t PruneGuide(SQLite::Database& database, TimePoint endedBefore) {
    // An open programme counts as ending one second after its start. For example, with before =
    // 1000, a stop of 999 goes and a stop of 1000 stays, and an open programme starting at 998
    // goes. The count of deleted rows is returned.
    SQLite::Statement prune(database, "DELETE FROM programmes WHERE COALESCE(stop, start + 1) < :before");
    prune.bind(":before", ToUnix(endedBefore));
    return static_cast<size_t>(prune.exec());
}

namespace {

// The inner join on g.channel_id keeps only programmes of linked guide channels. The trailing
// space lets a WHERE clause follow.
constexpr const char* kAiringColumns =
    "SELECT c.id AS channel_id, c.name AS channel_name, p.title, p.sub_title, p.description, "
    "p.start, p.stop, p.season, p.episode_number, p.is_new, p.previously_shown, "
    "g.xmltv_id AS guide_channel "
    "FROM programmes p JOIN guide_channels g ON g.id = p.guide_channel_id "
    "JOIN channels c ON c.id = g.channel_id ";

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
    // The stop is read as a number; both queries that use this function exclude rows whose stop is
    // NULL.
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
    // An unbound :channel stays NULL, which turns off the channel filter. "stop > now" keeps an
    // airing already under way.
    SQLite::Statement query(database, std::string(kAiringColumns) +
                                          "WHERE p.title_key = :title AND p.stop > :now AND (:channel IS NULL OR c.id = :channel) "
                                          "ORDER BY p.start, c.name" + limit);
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

std::optional<Airing> FirstAiring(SQLite::Database& database, const std::string& title,
                                  std::optional<int64_t> channelId, TimePoint now) {
    // Same order as FindAirings, so this is its first row.
    SQLite::Statement query = AiringsOfTitle(database, title, channelId, now, " LIMIT 1");
    if (!query.executeStep()) return std::nullopt;
    return AiringRow(query);
}

std::optional<Airing> FindAiring(SQLite::Database& database, int64_t programmeId) {
    SQLite::Statement query(database, std::string(kAiringColumns) + "WHERE p.id = :id AND p.stop IS NOT NULL");
    query.bind(":id", programmeId);
    if (!query.executeStep()) return std::nullopt;
    return AiringRow(query);
}

}  // namespace schedule
