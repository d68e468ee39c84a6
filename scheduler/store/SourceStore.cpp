/*
 * Keeps the rows of the sources table: adding a source, removing one, listing them and noting each
 * import attempt's result. Each function runs one statement on the given connection and opens no
 * transaction of its own. ListSources orders its rows in memory after the query rather than in
 * SQL. NoteAttempt always records the attempt's time and error, and moves last_success forward
 * only when the error is empty.
 */
#include "scheduler/store/SourceStore.h"

#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <utility>

namespace schedule {

namespace {

// A NULL column, a time never noted, becomes no value rather than the Unix epoch.
std::optional<TimePoint> OptionalTime(const SQLite::Column& column) {
    return column.isNull() ? std::nullopt : std::optional(FromUnix(column.getInt64()));
}

}  // namespace

int64_t AddSource(SQLite::Database& database, const std::string& kind, const std::string& location) {
    // The no-op update on conflict lets RETURNING give the existing row's id when the same kind
    // and location are added again, so a second add returns the first id instead of failing.
    SQLite::Statement insert(database, "INSERT INTO sources(kind, location) VALUES(:kind, :location) "
                                       "ON CONFLICT(kind, location) DO UPDATE SET kind = kind RETURNING id");
    insert.bind(":kind", kind);
    insert.bind(":location", location);
    insert.executeStep();
    return insert.getColumn("id").getInt64();
}

bool RemoveSource(SQLite::Database& database, const std::string& kind, int64_t id) {
    // An empty kind turns the kind test off; the count of deleted rows that exec returns gives the
    // result.
    SQLite::Statement remove(database, "DELETE FROM sources WHERE id = :id AND (:kind = '' OR kind = :kind)");
    remove.bind(":id", id);
    remove.bind(":kind", kind);
    return remove.exec() > 0;
}

std::vector<Source> ListSources(SQLite::Database& database, const std::string& kind) {
    SQLite::Statement query(database, "SELECT id, kind, location, last_attempt, last_success, last_error FROM sources "
                                      "WHERE :kind = '' OR kind = :kind");
    query.bind(":kind", kind);
    std::vector<Source> sources;
    while (query.executeStep())
        sources.push_back({query.getColumn("id").getInt64(), query.getColumn("kind").getString(),
                           query.getColumn("location").getString(), OptionalTime(query.getColumn("last_attempt")),
                           OptionalTime(query.getColumn("last_success")), query.getColumn("last_error").getString()});
    // Channel lists before guides, each in the order added: a few rows, sorted here.
    std::stable_sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) {
        // False sorts before true, so every kind but "guide" comes first; within each group ids
        // decide, e.g. (false, 7) comes before (true, 2).
        return std::pair(a.Kind == "guide", a.Id) < std::pair(b.Kind == "guide", b.Id);
    });
    return sources;
}

void NoteAttempt(SQLite::Database& database, int64_t id, TimePoint when, const std::string& error) {
    SQLite::Statement update(database, "UPDATE sources SET last_attempt = :when, last_error = :error, "
                                       "last_success = CASE WHEN :error = '' THEN :when ELSE last_success END "
                                       "WHERE id = :id");
    update.bind(":when", ToUnix(when));
    update.bind(":error", error);
    update.bind(":id", id);
    update.exec();
}

}  // namespace schedule
