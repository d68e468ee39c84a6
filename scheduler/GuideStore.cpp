#include "scheduler/GuideStore.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <map>

#include "scheduler/ChannelStore.h"

namespace schedule {

namespace {

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

struct Covered {
    int64_t from, to;
};

}  // namespace

GuideImportCounts ImportGuide(SQLite::Database& database, const std::string& path) {
    GuideImportCounts counts;
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    const int64_t generation = database.execAndGet("SELECT coalesce(max(generation), 0) + 1 FROM programmes").getInt64();

    SQLite::Statement addChannel(database,
                                 "INSERT INTO guide_channels(xmltv_id, display_name) VALUES(?, ?) "
                                 "ON CONFLICT(xmltv_id) DO UPDATE SET display_name = excluded.display_name");
    SQLite::Statement addUndescribedChannel(database, "INSERT OR IGNORE INTO guide_channels(xmltv_id) VALUES(?)");
    SQLite::Statement channelId(database, "SELECT id FROM guide_channels WHERE xmltv_id = ?");
    SQLite::Statement addProgramme(
        database,
        "INSERT INTO programmes(guide_channel_id, start, stop, title, sub_title, description, episode, generation) "
        "VALUES(?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(guide_channel_id, start) DO UPDATE SET stop = excluded.stop, "
        "title = excluded.title, sub_title = excluded.sub_title, description = excluded.description, "
        "episode = excluded.episode, generation = excluded.generation");

    std::map<std::string, int64_t> ids;
    auto idOf = [&](const std::string& xmltvId) {
        if (auto found = ids.find(xmltvId); found != ids.end()) return found->second;
        // A programme may name a channel the file does not describe.
        addUndescribedChannel.bind(1, xmltvId);
        addUndescribedChannel.exec();
        addUndescribedChannel.reset();
        channelId.bind(1, xmltvId);
        channelId.executeStep();
        const int64_t id = channelId.getColumn(0).getInt64();
        channelId.reset();
        return ids[xmltvId] = id;
    };
    std::map<int64_t, Covered> covered;

    counts.read = ReadXmltvFile(
        path,
        [&](const GuideChannel& channel) {
            addChannel.bind(1, channel.Id);
            addChannel.bind(2, JoinLines(channel.DisplayNames));
            addChannel.exec();
            addChannel.reset();
        },
        [&](const Programme& programme) {
            const int64_t id = idOf(programme.ChannelId);
            const int64_t start = ToUnix(programme.Start);
            const int64_t stop = programme.Stop ? ToUnix(*programme.Stop) : start;
            auto [span, fresh] = covered.try_emplace(id, Covered{start, stop});
            if (!fresh) span->second = {std::min(span->second.from, start), std::max(span->second.to, stop)};
            addProgramme.bind(1, id);
            addProgramme.bind(2, start);
            if (programme.Stop)
                addProgramme.bind(3, ToUnix(*programme.Stop));
            else
                addProgramme.bind(3);
            addProgramme.bind(4, programme.Title);
            addProgramme.bind(5, programme.SubTitle);
            addProgramme.bind(6, programme.Description);
            addProgramme.bind(7, programme.Episode);
            addProgramme.bind(8, generation);
            addProgramme.exec();
            addProgramme.reset();
        });

    SQLite::Statement dropReplaced(database,
                                   "DELETE FROM programmes WHERE guide_channel_id = ? AND start >= ? AND start < ? "
                                   "AND generation <> ?");
    for (const auto& [id, span] : covered) {
        dropReplaced.bind(1, id);
        dropReplaced.bind(2, span.from);
        dropReplaced.bind(3, span.to);
        dropReplaced.bind(4, generation);
        dropReplaced.exec();
        dropReplaced.reset();
    }
    database.exec(
        "UPDATE programmes SET stop = (SELECT min(next.start) FROM programmes next "
        "WHERE next.guide_channel_id = programmes.guide_channel_id AND next.start > programmes.start) "
        "WHERE stop IS NULL");
    LinkGuideChannels(database);
    counts.linkedChannels =
        static_cast<size_t>(database.execAndGet("SELECT count(*) FROM guide_channels WHERE channel_id IS NOT NULL").getInt64());
    transaction.commit();
    return counts;
}

std::vector<Airing> FindAirings(SQLite::Database& database, const std::string& title,
                                std::optional<int64_t> channelId, TimePoint now) {
    SQLite::Statement query(database,
                            "SELECT c.id, c.name, p.title, p.sub_title, p.start, p.stop, g.xmltv_id FROM programmes p "
                            "JOIN guide_channels g ON g.id = p.guide_channel_id JOIN channels c ON c.id = g.channel_id "
                            "WHERE p.title = ?1 COLLATE NOCASE AND p.stop > ?2 AND (?3 IS NULL OR c.id = ?3) "
                            "ORDER BY p.start, c.name");
    query.bind(1, title);
    query.bind(2, ToUnix(now));
    if (channelId) query.bind(3, *channelId);
    std::vector<Airing> airings;
    while (query.executeStep())
        airings.push_back({query.getColumn(0).getInt64(), query.getColumn(1).getString(), query.getColumn(2).getString(),
                           query.getColumn(3).getString(), FromUnix(query.getColumn(4).getInt64()),
                           FromUnix(query.getColumn(5).getInt64()), query.getColumn(6).getString()});
    return airings;
}

}  // namespace schedule
