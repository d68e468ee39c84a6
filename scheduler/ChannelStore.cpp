/*
 * Keeps the playlist's channels in SQLite and links guide channels to them. ImportChannels upserts
 * each entry by name inside one immediate transaction, counts it as added or updated, then relinks
 * every guide channel before the commit. ListChannels and FindChannel share one SELECT that also
 * returns the smallest linked guide id. FindChannel resolves user text by exact name, then by
 * Unicode case-folded name, then by tvg-id. LinkGuideChannels matches by tvg-id first, then by an
 * ASCII case-insensitive name or tvg-name against each display name.
 */
#include "scheduler/ChannelStore.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>

#include "recorder/TextLines.h"
#include "scheduler/TextFolding.h"

namespace schedule {

namespace {

// min() keeps one guide id per channel even when several guide channels link to it; coalesce gives
// '' when none does.
constexpr const char* kSelectChannels =
    "SELECT c.id, c.name, c.tvg_id, c.tvg_name, c.group_title, c.address, "
    "coalesce((SELECT min(g.xmltv_id) FROM guide_channels g WHERE g.channel_id = c.id), '') FROM channels c ";

// The column indexes follow the order of kSelectChannels.
StoredChannel ChannelFrom(SQLite::Statement& row) {
    return {row.getColumn(0).getInt64(),
            {row.getColumn(1).getString(), row.getColumn(2).getString(), row.getColumn(3).getString(),
             row.getColumn(4).getString(), row.getColumn(5).getString()},
            row.getColumn(6).getString()};
}

std::string AsciiLower(std::string text) {
    // Only A–Z are lowered and every other byte is kept, so "TF1" becomes "tf1" while accented
    // UTF-8 letters stay as they are.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
    return text;
}

}  // namespace

ChannelImportCounts ImportChannels(SQLite::Database& database, const std::vector<ChannelEntry>& entries) {
    ChannelImportCounts counts;
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    // Checked before the upsert, because the upsert alone does not tell an insert from an update.
    SQLite::Statement existing(database, "SELECT 1 FROM channels WHERE name = ?");
    SQLite::Statement upsert(database,
                             "INSERT INTO channels(name, tvg_id, tvg_name, group_title, address) VALUES(?, ?, ?, ?, ?) "
                             "ON CONFLICT(name) DO UPDATE SET tvg_id = excluded.tvg_id, tvg_name = excluded.tvg_name, "
                             "group_title = excluded.group_title, address = excluded.address");
    for (const ChannelEntry& entry : entries) {
        existing.bind(1, entry.Name);
        const bool known = existing.executeStep();
        existing.reset();
        upsert.bind(1, entry.Name);
        upsert.bind(2, entry.TvgId);
        upsert.bind(3, entry.TvgName);
        upsert.bind(4, entry.Group);
        upsert.bind(5, entry.Address);
        upsert.exec();
        upsert.reset();
        // When a name appears twice in one import, the second entry counts as updated and its
        // values win.
        ++(known ? counts.updated : counts.added);
    }
    // Relinking runs inside the same transaction, so the links always match the channels being
    // committed.
    LinkGuideChannels(database);
    transaction.commit();
    return counts;
}

std::vector<StoredChannel> ListChannels(SQLite::Database& database) {
    SQLite::Statement query(database, std::string(kSelectChannels) + "ORDER BY c.name COLLATE NOCASE");
    std::vector<StoredChannel> channels;
    while (query.executeStep()) channels.push_back(ChannelFrom(query));
    return channels;
}

std::optional<StoredChannel> FindChannel(SQLite::Database& database, const std::string& text) {
    const auto first = [&database, &text](const char* condition) -> std::optional<StoredChannel> {
        SQLite::Statement query(database, std::string(kSelectChannels) + "WHERE " + condition + " ORDER BY c.id LIMIT 1");
        query.bind(1, text);
        if (query.executeStep()) return ChannelFrom(query);
        return std::nullopt;
    };
    // The exact name is tried first, with a single indexed query.
    if (auto exact = first("c.name = ?1")) return exact;
    // In any case by Unicode's rules, which SQLite's NOCASE (ASCII only) is not.
    const std::string folded = FoldCase(text);
    // Every channel is scanned in id order and its name folded, so among names that fold alike,
    // the lowest id wins.
    SQLite::Statement all(database, std::string(kSelectChannels) + "ORDER BY c.id");
    while (all.executeStep())
        if (FoldCase(all.getColumn("name").getString()) == folded) return ChannelFrom(all);
    // Channels with an empty tvg-id are excluded, so empty text cannot match them.
    return first("c.tvg_id = ?1 AND c.tvg_id <> ''");
}

void LinkGuideChannels(SQLite::Database& database) {
    const std::vector<StoredChannel> channels = ListChannels(database);
    auto byTvgId = [&channels](const std::string& id) -> std::optional<int64_t> {
        for (const StoredChannel& channel : channels)
            if (!channel.Entry.TvgId.empty() && channel.Entry.TvgId == id) return channel.Id;
        return std::nullopt;
    };
    auto byName = [&channels](const std::string& name) -> std::optional<int64_t> {
        const std::string wanted = AsciiLower(name);
        for (const StoredChannel& channel : channels)
            if (AsciiLower(channel.Entry.Name) == wanted || (!channel.Entry.TvgName.empty() && AsciiLower(channel.Entry.TvgName) == wanted))
                return channel.Id;
        return std::nullopt;
    };

    SQLite::Statement guideChannels(database, "SELECT id, xmltv_id, display_name FROM guide_channels");
    SQLite::Statement link(database, "UPDATE guide_channels SET channel_id = ? WHERE id = ?");
    while (guideChannels.executeStep()) {
        // A tvg-id match wins; failing that, the display names are tried in order until one
        // matches.
        std::optional<int64_t> channel = byTvgId(guideChannels.getColumn(1).getString());
        // A guide channel's display names are kept one a line.
        for (const std::string& name : NonEmptyLines(SplitTextLines(guideChannels.getColumn(2).getString())))
            if (!channel) channel = byName(name);
        if (channel)
            link.bind(1, *channel);
        else
            link.bind(1);
        link.bind(2, guideChannels.getColumn(0).getInt64());
        link.exec();
        link.reset();
    }
}

}  // namespace schedule
