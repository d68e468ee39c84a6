/*
 * Stores the channel list and its links to guide channels. ImportChannels upserts channels by
 * name, keeping folded keys of the name and the tvg-name, then relinks through LinkGuideChannels.
 * LinkGuideChannels links each guide channel not linked by hand to the first channel, by id, whose
 * tvg-id matches, else whose folded name or tvg-name matches one of the guide channel's folded
 * display names. LinkByHand and UnlinkByHand set linked_by_hand, so later imports leave those
 * guide channels as they are. ListChannels and FindChannel read through kSelectChannels.
 */
#include "scheduler/store/ChannelStore.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "recorder/TextLines.h"
#include "scheduler/readers/NaturalOrder.h"
#include "scheduler/readers/TextFolding.h"

namespace schedule {

namespace {

// A channel with the first of its guide channels (by XMLTV id), whose number and logo stand in for its own.
constexpr const char* kSelectChannels =
    "SELECT c.id, c.name, c.tvg_id, c.tvg_name, c.group_title, c.address, c.number, c.logo, "
    "coalesce(g.xmltv_id, ''), coalesce(g.number, ''), coalesce(g.logo, '') FROM channels c "
    "LEFT JOIN guide_channels g ON g.id = (SELECT g2.id FROM guide_channels g2 WHERE g2.channel_id = c.id "
    "ORDER BY g2.xmltv_id LIMIT 1) ";

// Column positions follow kSelectChannels; column 8 holds the first guide channel's XMLTV id, or
// is empty.
StoredChannel ChannelFrom(SQLite::Statement& row) {
    StoredChannel channel{row.getColumn(0).getInt64(),
                          {row.getColumn(1).getString(), row.getColumn(2).getString(), row.getColumn(3).getString(),
                           row.getColumn(4).getString(), row.getColumn(5).getString(), row.getColumn(6).getString(),
                           row.getColumn(7).getString()},
                          row.getColumn(8).getString(),
                          {},
                          {}};
    // The channel's own number and logo win. Example: an empty own number with a guide number of
    // "12" gives "12".
    channel.Number = channel.Entry.Number.empty() ? row.getColumn(9).getString() : channel.Entry.Number;
    channel.Logo = channel.Entry.Logo.empty() ? row.getColumn(10).getString() : channel.Entry.Logo;
    return channel;
}

}  // namespace

ChannelImportCounts ImportChannels(SQLite::Database& database, const std::vector<ChannelEntry>& entries) {
    ChannelImportCounts counts;
    // The import and its relinking commit together. An exception before commit leaves the
    // transaction uncommitted, and the SQLiteCpp Transaction rolls it back when destroyed.
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement existing(database, "SELECT 1 FROM channels WHERE name = ?");
    SQLite::Statement upsert(database,
                             "INSERT INTO channels(name, tvg_id, tvg_name, group_title, address, name_key, tvg_name_key, number, logo) "
                             "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?) "
                             "ON CONFLICT(name) DO UPDATE SET tvg_id = excluded.tvg_id, tvg_name = excluded.tvg_name, "
                             "group_title = excluded.group_title, address = excluded.address, "
                             "name_key = excluded.name_key, tvg_name_key = excluded.tvg_name_key, "
                             "number = excluded.number, logo = excluded.logo");
    for (const ChannelEntry& entry : entries) {
        existing.bind(1, entry.Name);
        // Checked before the upsert, because ON CONFLICT does not tell an insert from an update. A
        // name that repeats within `entries` is counted as updated the second time, and its later
        // fields win.
        const bool known = existing.executeStep();
        existing.reset();
        upsert.bind(1, entry.Name);
        upsert.bind(2, entry.TvgId);
        upsert.bind(3, entry.TvgName);
        upsert.bind(4, entry.Group);
        upsert.bind(5, entry.Address);
        // Folded keys let FindChannel and LinkGuideChannels match by plain equality on indexed
        // columns.
        upsert.bind(6, FoldCase(entry.Name));
        upsert.bind(7, FoldCase(entry.TvgName));
        upsert.bind(8, entry.Number);
        upsert.bind(9, entry.Logo);
        upsert.exec();
        upsert.reset();
        ++(known ? counts.updated : counts.added);
    }
    // Links are recomputed after every import, so a changed tvg-id or name moves or drops
    // automatic links.
    LinkGuideChannels(database);
    SQLite::Statement linked(database,
                             "SELECT (SELECT COUNT(*) FROM channels) AS channels, "
                             "(SELECT COUNT(DISTINCT channel_id) FROM guide_channels WHERE channel_id IS NOT NULL) AS linked");
    linked.executeStep();
    counts.channels = static_cast<size_t>(linked.getColumn("channels").getInt64());
    // Counts channels that have at least one guide channel, not the guide channels that are
    // linked.
    counts.linked = static_cast<size_t>(linked.getColumn("linked").getInt64());
    transaction.commit();
    return counts;
}

bool ChannelBefore(const StoredChannel& a, const StoredChannel& b) {
    // Channels with a number come before those without; numbers are compared with NaturalLess,
    // then names.
    if (a.Number.empty() != b.Number.empty()) return !a.Number.empty();
    if (a.Number != b.Number) return NaturalLess(a.Number, b.Number);
    return NaturalLess(a.Entry.Name, b.Entry.Name);
}

std::vector<StoredChannel> ListChannels(SQLite::Database& database) {
    SQLite::Statement query(database, kSelectChannels);
    std::vector<StoredChannel> channels;
    while (query.executeStep()) channels.push_back(ChannelFrom(query));
    std::sort(channels.begin(), channels.end(), ChannelBefore);
    return channels;
}

std::optional<StoredChannel> FindChannel(SQLite::Database& database, const std::string& text) {
    // Its exact name first, then its name by Unicode case folding, then its tvg-id: each an indexed look-up.
    for (const char* condition : {"c.name = :text", "c.name_key = :key", "c.tvg_id = :text AND c.tvg_id <> ''"}) {
        SQLite::Statement query(database, std::string(kSelectChannels) + "WHERE " + condition + " ORDER BY c.id LIMIT 1");
        // Binds only the parameters the condition names.
        if (std::string_view(condition).find(":text") != std::string_view::npos) query.bind(":text", text);
        if (std::string_view(condition).find(":key") != std::string_view::npos) query.bind(":key", FoldCase(text));
        if (query.executeStep()) return ChannelFrom(query);
    }
    return std::nullopt;
}

void LinkGuideChannels(SQLite::Database& database) {
    // The first channel (by id) of each tvg-id and of each folded name or tvg-name.
    std::unordered_map<std::string, int64_t> byTvgId, byName;
    // Reading in id order while try_emplace keeps the first entry per key means the lowest id wins
    // each key. Names and tvg-names share one map, so a channel's folded name can take a key that
    // equals another channel's folded tvg-name.
    SQLite::Statement channels(database, "SELECT id, tvg_id, name_key, tvg_name_key FROM channels ORDER BY id");
    while (channels.executeStep()) {
        const int64_t id = channels.getColumn("id").getInt64();
        for (const char* column : {"tvg_id", "name_key", "tvg_name_key"}) {
            const std::string key = channels.getColumn(column).getString();
            // Empty keys are skipped, so a blank tvg-id or name never links.
            if (!key.empty()) (std::string_view(column) == "tvg_id" ? byTvgId : byName).try_emplace(key, id);
        }
    }

    SQLite::Statement guideChannels(database,
                                    "SELECT id, xmltv_id, name_keys, channel_id FROM guide_channels WHERE linked_by_hand = 0");
    std::vector<std::pair<int64_t, std::optional<int64_t>>> changes;
    while (guideChannels.executeStep()) {
        std::optional<int64_t> channel;
        // A tvg-id match takes precedence over any display name; display names are tried in stored
        // order, and the first hit ends the search.
        if (auto found = byTvgId.find(guideChannels.getColumn("xmltv_id").getString()); found != byTvgId.end())
            channel = found->second;
        // A guide channel's display names are kept one a line, folded.
        for (const std::string& key : NonEmptyLines(SplitTextLines(guideChannels.getColumn("name_keys").getString()))) {
            if (channel) break;
            if (auto found = byName.find(key); found != byName.end()) channel = found->second;
        }
        const SQLite::Column linked = guideChannels.getColumn("channel_id");
        const std::optional<int64_t> before = linked.isNull() ? std::nullopt : std::optional(linked.getInt64());
        // Only rows whose link changes are collected, and they are written after the read loop has
        // finished. A guide channel that no longer matches anything is set back to no channel.
        if (channel != before) changes.emplace_back(guideChannels.getColumn("id").getInt64(), channel);
    }
    SQLite::Statement link(database, "UPDATE guide_channels SET channel_id = :channel WHERE id = :id");
    for (const auto& [id, channel] : changes) {
        if (channel)
            link.bind(":channel", *channel);
        else
            link.bind(":channel");
        link.bind(":id", id);
        link.exec();
        link.reset();
    }
}

std::vector<GuideChannelLink> ListGuideChannels(SQLite::Database& database) {
    SQLite::Statement query(database,
                            "SELECT xmltv_id, display_name, channel_id IS NOT NULL FROM guide_channels ORDER BY xmltv_id");
    std::vector<GuideChannelLink> channels;
    while (query.executeStep()) {
        const std::vector<std::string> names = SplitTextLines(query.getColumn(1).getString());
        // Only the first stored display name is shown, and an empty list gives an empty name.
        channels.push_back({query.getColumn(0).getString(), names.empty() ? "" : names.front(), query.getColumn(2).getInt() != 0});
    }
    return channels;
}

std::optional<StoredGuideChannel> FindGuideChannel(SQLite::Database& database, const std::string& text) {
    // An exact XMLTV id is tried first. Then the folded display names are scanned in XMLTV id
    // order, so the first guide channel in that order whose name matches wins.
    SQLite::Statement byId(database, "SELECT id, xmltv_id, display_name FROM guide_channels WHERE xmltv_id = :text");
    byId.bind(":text", text);
    if (byId.executeStep())
        return StoredGuideChannel{byId.getColumn(0).getInt64(), byId.getColumn(1).getString(), byId.getColumn(2).getString()};
    // Display names are kept one a line, folded: few guide channels, read through.
    const std::string key = FoldCase(text);
    SQLite::Statement all(database, "SELECT id, xmltv_id, display_name, name_keys FROM guide_channels ORDER BY xmltv_id");
    while (all.executeStep())
        for (const std::string& name : NonEmptyLines(SplitTextLines(all.getColumn(3).getString())))
            if (name == key)
                return StoredGuideChannel{all.getColumn(0).getInt64(), all.getColumn(1).getString(),
                                          all.getColumn(2).getString()};
    return std::nullopt;
}

void LinkByHand(SQLite::Database& database, int64_t channelId, int64_t guideChannelId) {
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    // Every other guide channel of this channel is unlinked and marked as linked by hand, so the
    // channel keeps only the chosen one and automatic linking does not relink the others. Both
    // updates happen in one transaction.
    SQLite::Statement others(database,
                             "UPDATE guide_channels SET channel_id = NULL, linked_by_hand = 1 "
                             "WHERE channel_id = :channel AND id <> :guide");
    others.bind(":channel", channelId);
    others.bind(":guide", guideChannelId);
    others.exec();
    SQLite::Statement link(database, "UPDATE guide_channels SET channel_id = :channel, linked_by_hand = 1 WHERE id = :guide");
    link.bind(":channel", channelId);
    link.bind(":guide", guideChannelId);
    link.exec();
    transaction.commit();
}

size_t UnlinkByHand(SQLite::Database& database, int64_t channelId) {
    SQLite::Statement unlink(database,
                             "UPDATE guide_channels SET channel_id = NULL, linked_by_hand = 1 WHERE channel_id = :channel");
    unlink.bind(":channel", channelId);
    // Returns the number of guide channels changed, 0 when the channel had none. Marking them by
    // hand keeps them unlinked through later imports.
    return static_cast<size_t>(unlink.exec());
}

}  // namespace schedule
