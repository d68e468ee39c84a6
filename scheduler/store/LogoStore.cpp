/*
 * Tracks each logo address in the logos table. LogosNotTried lists addresses with no row yet,
 * NoteLogoTried adds or refreshes a row and gives its id, and NoteLogoKept or NoteLogoRefused
 * records the result. A non-empty type is what marks a logo as kept.
 */
#include "scheduler/store/LogoStore.h"

#include <SQLiteCpp/Statement.h>

namespace schedule {

std::vector<std::string> LogosNotTried(SQLite::Database& database) {
    // SQLite applies compound operators left to right, so this takes the union of both lists,
    // repeats dropped, minus every address already in logos.
    SQLite::Statement query(database,
                            "SELECT logo FROM channels WHERE logo <> '' UNION "
                            "SELECT logo FROM guide_channels WHERE logo <> '' AND channel_id IS NOT NULL "
                            "EXCEPT SELECT address FROM logos");
    std::vector<std::string> addresses;
    while (query.executeStep()) {
        std::string address = query.getColumn(0).getString();
        // The prefix test is case-sensitive. Other addresses are dropped here but remain untried.
        if (address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0) addresses.push_back(std::move(address));
    }
    return addresses;
}

// For an address already present, RETURNING gives the existing row's id, so a retry keeps its id.
// The row's type and error stay as they were until noted again.
int64_t NoteLogoTried(SQLite::Database& database, const std::string& address, TimePoint at) {
    SQLite::Statement note(database,
                           "INSERT INTO logos(address, fetched_at) VALUES(:address, :at) "
                           "ON CONFLICT(address) DO UPDATE SET fetched_at = excluded.fetched_at RETURNING id");
    note.bind(":address", address);
    note.bind(":at", ToUnix(at));
    note.executeStep();
    return note.getColumn(0).getInt64();
}

void NoteLogoKept(SQLite::Database& database, int64_t id, const std::string& type) {
    SQLite::Statement note(database, "UPDATE logos SET type = :type, error = '' WHERE id = :id");
    note.bind(":type", type);
    note.bind(":id", id);
    note.exec();
}

void NoteLogoRefused(SQLite::Database& database, int64_t id, const std::string& error) {
    SQLite::Statement note(database, "UPDATE logos SET type = '', error = :error WHERE id = :id");
    note.bind(":error", error);
    note.bind(":id", id);
    note.exec();
}

std::map<std::string, int64_t> KeptLogos(SQLite::Database& database) {
    SQLite::Statement query(database, "SELECT address, id FROM logos WHERE type <> ''");
    std::map<std::string, int64_t> kept;
    while (query.executeStep()) kept.emplace(query.getColumn(0).getString(), query.getColumn(1).getInt64());
    return kept;
}

std::optional<std::string> KeptLogoType(SQLite::Database& database, int64_t id) {
    SQLite::Statement query(database, "SELECT type FROM logos WHERE id = :id AND type <> ''");
    query.bind(":id", id);
    if (!query.executeStep()) return std::nullopt;
    return query.getColumn(0).getString();
}

}  // namespace schedule
