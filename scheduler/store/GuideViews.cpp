/*
 * Reads the guide's programmes back for browsing and search. Every query starts from
 * kProgrammeColumns, and every row becomes a GuideProgramme through ProgrammeRow. In the filters,
 * a programme with no stop is treated as ending one unit after its start. SearchProgrammes and
 * TitlesNamed fold the person's text with FoldForSearch and look for it as a substring of each
 * programme's search_key.
 */
#include "scheduler/store/GuideViews.h"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <set>

#include "recorder/TextLines.h"
#include "scheduler/readers/NaturalOrder.h"
#include "scheduler/readers/TextFolding.h"

namespace schedule {

namespace {

// Ends with a space so that a WHERE clause can be appended directly. The inner join on channels
// drops programmes of guide channels whose channel_id is NULL.
constexpr const char* kProgrammeColumns =
    "SELECT p.id AS id, c.id AS channel_id, c.name AS channel_name, p.start AS start, p.stop AS stop, "
    "p.title AS title, p.sub_title AS sub_title, p.description AS description, p.episode AS episode, "
    "p.season AS season, p.episode_number AS episode_number, p.categories AS categories, "
    "g.xmltv_id AS guide_channel "
    "FROM programmes p JOIN guide_channels g ON g.id = p.guide_channel_id JOIN channels c ON c.id = g.channel_id ";

// A NULL column, such as a season the guide did not give, becomes nullopt rather than zero.
std::optional<int> OptionalNumber(SQLite::Statement& row, const char* name) {
    const SQLite::Column column = row.getColumn(name);
    return column.isNull() ? std::nullopt : std::optional<int>(column.getInt());
}

// Columns are read by their aliases in kProgrammeColumns, so any query built on it yields rows
// this can read. A NULL stop leaves Stop empty, and the categories, kept as one text of lines, are
// split back into a list.
GuideProgramme ProgrammeRow(SQLite::Statement& row) {
    GuideProgramme programme;
    programme.Id = row.getColumn("id").getInt64();
    programme.ChannelId = row.getColumn("channel_id").getInt64();
    programme.ChannelName = row.getColumn("channel_name").getString();
    programme.GuideChannel = row.getColumn("guide_channel").getString();
    programme.Title = row.getColumn("title").getString();
    programme.SubTitle = row.getColumn("sub_title").getString();
    programme.Description = row.getColumn("description").getString();
    programme.Episode = row.getColumn("episode").getString();
    programme.Start = FromUnix(row.getColumn("start").getInt64());
    const SQLite::Column stop = row.getColumn("stop");
    if (!stop.isNull()) programme.Stop = FromUnix(stop.getInt64());
    programme.Season = OptionalNumber(row, "season");
    programme.EpisodeNumber = OptionalNumber(row, "episode_number");
    programme.Categories = NonEmptyLines(SplitTextLines(row.getColumn("categories").getString()));
    return programme;
}

std::vector<GuideProgramme> EveryRow(SQLite::Statement& query) {
    std::vector<GuideProgramme> programmes;
    while (query.executeStep()) programmes.push_back(ProgrammeRow(query));
    return programmes;
}

}  // namespace

// A programme overlaps when its end is after from and its start is before to. With from 100 and to
// 200, a programme running 90 to 100 is left out, while one starting at 199 with no stop (so
// ending at 200) is kept.
std::vector<GuideProgramme> ProgrammesBetween(SQLite::Database& database, TimePoint from, TimePoint to) {
    // Read along the index on the programmes' end, which bounds the window from below.
    SQLite::Statement query(database, std::string(kProgrammeColumns) +
                                          "WHERE COALESCE(p.stop, p.start + 1) > :from AND p.start < :to "
                                          "ORDER BY COALESCE(p.stop, p.start + 1)");
    query.bind(":from", ToUnix(from));
    query.bind(":to", ToUnix(to));
    return EveryRow(query);
}

std::vector<GuideProgramme> SearchProgrammes(SQLite::Database& database, const std::string& text, TimePoint now,
                                             size_t limit) {
    const std::string wanted = FoldForSearch(text);
    // An empty folded text or a zero limit answers nothing, without running the query.
    if (wanted.empty() || limit == 0) return {};
    // The programmes not ended, along the index on their end, matched on the key folded at
    // import; the earliest `limit` starts are kept as they come.
    SQLite::Statement query(database, std::string(kProgrammeColumns) +
                                          "WHERE COALESCE(p.stop, p.start + 1) > :now AND instr(p.search_key, :wanted) > 0 "
                                          "ORDER BY COALESCE(p.stop, p.start + 1)");
    query.bind(":now", ToUnix(now));
    query.bind(":wanted", wanted);
    const auto earlier = [](const GuideProgramme& a, const GuideProgramme& b) {
        return std::pair(a.Start, a.Id) < std::pair(b.Start, b.Id);
    };
    // Rows arrive ordered by end, not start, so a max-heap of at most limit entries keeps the
    // earliest starts. With limit 2 and starts 30, 10, 20, the heap holds 30 and 10, then 20
    // replaces 30, and sort_heap gives 10, 20. Equal starts are ordered by id.
    std::vector<GuideProgramme> earliest;  // a heap, the latest start on top
    while (query.executeStep()) {
        GuideProgramme programme = ProgrammeRow(query);
        if (earliest.size() == limit) {
            if (!earlier(programme, earliest.front())) continue;
            std::pop_heap(earliest.begin(), earliest.end(), earlier);
            earliest.pop_back();
        }
        earliest.push_back(std::move(programme));
        std::push_heap(earliest.begin(), earliest.end(), earlier);
    }
    std::sort_heap(earliest.begin(), earliest.end(), earlier);
    return earliest;
}

std::optional<GuideProgramme> FindProgramme(SQLite::Database& database, int64_t programmeId) {
    SQLite::Statement query(database, std::string(kProgrammeColumns) + "WHERE p.id = :id");
    query.bind(":id", programmeId);
    if (!query.executeStep()) return std::nullopt;
    return ProgrammeRow(query);
}

// The folded title must equal title_key exactly, not just contain it. Programmes with the same
// start are ordered by channel name.
std::vector<GuideProgramme> AiringsOfTitle(SQLite::Database& database, const std::string& title, TimePoint now) {
    SQLite::Statement query(database, std::string(kProgrammeColumns) +
                                          "WHERE p.title_key = :title AND COALESCE(p.stop, p.start + 1) > :now "
                                          "ORDER BY p.start, c.name");
    query.bind(":title", FoldCase(title));
    query.bind(":now", ToUnix(now));
    return EveryRow(query);
}

std::vector<std::string> TitlesNamed(SQLite::Database& database, const std::string& text, TimePoint now, size_t limit) {
    const std::string wanted = FoldForSearch(text);
    if (wanted.empty()) return {};
    // The search key begins with the title folded, then a line end: the title alone is matched.
    SQLite::Statement query(database,
                            "SELECT DISTINCT p.title, substr(p.search_key, 1, instr(p.search_key, char(10)) - 1) AS folded "
                            "FROM programmes p JOIN guide_channels g ON g.id = p.guide_channel_id "
                            "WHERE g.channel_id IS NOT NULL AND COALESCE(p.stop, p.start + 1) > :now "
                            "AND instr(p.search_key, :wanted) > 0");
    query.bind(":now", ToUnix(now));
    query.bind(":wanted", wanted);
    // The SQL match may come from the sub-title or the description, so the folded title is checked
    // again below. Titles that fold equal to the text go to equal, other titles that hold it go to
    // holding, and the sets drop repeats.
    std::set<std::string> equal, holding;
    while (query.executeStep()) {
        const std::string folded = query.getColumn("folded").getString();
        if (folded.find(wanted) == std::string::npos) continue;
        (folded == wanted ? equal : holding).insert(query.getColumn("title").getString());
    }
    // When any title folds equal to the text, only those titles are answered; there can be
    // several, such as spellings that differ in case. Otherwise every holding title is answered,
    // sorted with NaturalLess and cut to limit.
    std::vector<std::string> titles(equal.empty() ? holding.begin() : equal.begin(), equal.empty() ? holding.end() : equal.end());
    std::sort(titles.begin(), titles.end(), [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
    if (titles.size() > limit) titles.resize(limit);
    return titles;
}

}  // namespace schedule
