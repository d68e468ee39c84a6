/*
 * Deletes an ended recording. It checks that the recording exists and has ended, then removes each
 * of its files only when that file is the recording's own, noting which files went and which
 * stayed and why, and finally deletes the entry with the reason. A refusal from either check comes
 * before any file is touched.
 */
#include "scheduler/usecases/Deletion.h"

#include <system_error>

#include "scheduler/platform/RecordingFile.h"
#include "scheduler/store/RecordingKeeping.h"
#include "scheduler/usecases/Refusal.h"

namespace schedule {

namespace {

Refusal NoRecording(int64_t id) { return Refusal(RefusalKind::NotFound, {"refusal.no-recording", {{"id", std::to_string(id)}}}); }

// Deletes the file at `path` when it is the recording's own; `kept`, when given, is the
// identity the recording wrote.
void DeleteOwnFile(const std::string& path, const std::optional<FileIdentity>& kept, Deletion& deletion) {
    const std::optional<FileAtName> found = LookAtName(path);
    // When LookAtName finds nothing at the name, the path goes into neither FilesDeleted nor
    // FilesLeft.
    if (!found) return;
    if (!found->Plain) {
        deletion.FilesLeft.emplace_back(path, Message{"deleted.left-not-plain", {{"file", path}}, {}});
        return;
    }
    // Only the first file passes a kept identity; when one is given and the file now at the name
    // differs from it, that file is left as replaced.
    if (kept && found->Identity != *kept) {
        deletion.FilesLeft.emplace_back(path, Message{"deleted.left-replaced", {{"file", path}}, {}});
        return;
    }
    try {
        RemoveName(path);
        deletion.FilesDeleted.push_back(path);
    } catch (const std::system_error& error) {
        deletion.FilesLeft.emplace_back(path, Message{"deleted.left-error", {{"file", path}, {"error", error.what()}}, {}});
    }
}

}  // namespace

Message DeletedByYou() { return Message{"deleted.by-you", {}, {}}; }

Deletion DeleteRecording(SQLite::Database& database, int64_t id, const Message& why, TimePoint now) {
    const std::optional<Recording> found = FindRecording(database, id);
    if (!found) throw NoRecording(id);
    if (!HasEnded(found->State))
        throw Refusal(RefusalKind::WrongState, {"refusal.deletes-only-finished",
                                                {{"id", std::to_string(id)}, {"state", std::string(StateName(found->State))}}});
    Deletion deletion{*found, why, {}, {}};
    DeleteOwnFile(found->File, found->FileKept, deletion);
    for (const std::string& file : found->Files) DeleteOwnFile(file, std::nullopt, deletion);
    // A false answer means the entry was gone by the time of its deletion, and this is raised as
    // NotFound like a missing recording.
    if (!DeleteEndedEntry(database, id, now, why)) throw NoRecording(id);
    return deletion;
}

}  // namespace schedule
