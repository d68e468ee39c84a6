/*
 * Checks and stores the sources imported again each day. AddDailySource keeps an http(s) address
 * as it is and takes any other location as a local file, made absolute and normalised so the
 * stored path does not depend on the folder the command ran in. KeepImportedAddress takes
 * addresses only and notes the import just made as the source's latest attempt.
 */
#include "scheduler/usecases/Sources.h"

#include <filesystem>

#include "scheduler/readers/InputBytes.h"
#include "scheduler/store/Settings.h"
#include "scheduler/usecases/Refusal.h"

namespace schedule {

SourceKept AddDailySource(SQLite::Database& database, const std::string& kind, const std::string& location) {
    // "-" is refused before any path handling, so it never becomes a file named "-".
    if (location == "-")
        throw Refusal(RefusalKind::Invalid, {"command.source-not-stdin"});
    std::string stored = location;
    if (!IsAddress(location)) {
        if (location.find("://") != std::string::npos)
            throw Refusal(RefusalKind::Invalid, {"command.only-http", {{"location", location}}});
        // Example: "guide.xml" run from /home/a becomes /home/a/guide.xml, and "a/../b.xml"
        // becomes its folder's b.xml.
        stored = std::filesystem::absolute(location).lexically_normal().string();
        if (!std::filesystem::is_regular_file(stored)) throw Refusal(RefusalKind::NotFound, {"command.no-file", {{"file", stored}}});
    }
    return {AddSource(database, kind, stored), stored, ReadSetting(database, "guide-refresh-at")};
}

int64_t KeepImportedAddress(SQLite::Database& database, const std::string& kind, const std::string& address,
                            TimePoint importedAt) {
    if (!IsAddress(address))
        throw Refusal(RefusalKind::Invalid, {"refusal.only-http-kept", {{"location", address}}});
    const int64_t id = AddSource(database, kind, address);
    NoteAttempt(database, id, importedAt, "");
    return id;
}

std::vector<Source> ListDailySources(SQLite::Database& database, const std::string& kind) {
    return ListSources(database, kind);
}

void RemoveDailySource(SQLite::Database& database, const std::string& kind, int64_t id) {
    if (!RemoveSource(database, kind, id))
        throw Refusal(RefusalKind::NotFound, kind.empty() ? Message{"refusal.no-source-of-any-kind", {{"id", std::to_string(id)}}}
                                                          : Message{"command.no-source", {{"kind", kind}, {"id", std::to_string(id)}}});
}

}  // namespace schedule
