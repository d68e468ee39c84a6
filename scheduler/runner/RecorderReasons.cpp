/*
 * Turns how a recorder process ended, with its last error line, into one of the scheduler's reason
 * messages. Known recorder phrases are matched as substrings against a fixed table.
 * RecorderEndReason ranks that match against the disk check, the signal and the exit status.
 */
#include "scheduler/runner/RecorderReasons.h"

#include <cstring>
#include <string_view>

namespace schedule {

namespace {

struct KnownLine {
    std::string_view Words;  // in the recorder's line
    const char* ReasonCode;
};

// The recorder's own messages, as velmora-recorder writes them.
constexpr KnownLine kKnownLines[] = {
    {"le disque est plein", "reason.disk-full"},
    {"Rien n'a \xC3\xA9t\xC3\xA9 enregistr\xC3\xA9", "reason.nothing-came"},
    {"un autre enregistrement \xC3\xA9" "crit d\xC3\xA9j\xC3\xA0 ce fichier", "reason.file-taken"},
    {"\xC3\x89" "criture impossible", "reason.write-failed"},
    {"n'existe pas en Windows-1252", "reason.character-not-kept"},
    {"option inconnue", "reason.order-not-understood"},
    {"valeur manquante", "reason.order-not-understood"},
    {"Profils non r\xC3\xA9\xC3\xA9" "crits", "reason.profiles-not-written"},
};

Message KnownReason(const std::string& line) {
    for (const KnownLine& known : kKnownLines)
        if (line.find(known.Words) != std::string::npos) return Message{known.ReasonCode, {}, {}};
    return {};
}

}  // namespace

Message RecorderEndReason(const std::optional<ChildEnd>& end, const std::string& lastErrorLine, bool diskFull) {
    if (diskFull) return Message{"reason.disk-full", {}, {}};
    const Message known = KnownReason(lastErrorLine);
    if (end && end->Signal)
        return Message{"reason.ended-by-signal",
                       {{"signal", std::to_string(*end->Signal)}, {"name", strsignal(*end->Signal)}}, {}};
    // A clean exit gives no reason even when the last line matched a known phrase. A signal
    // outranks any line or status.
    if (end && end->ExitCode == kRecorderRecorded) return {};
    if (end && end->ExitCode == kRecorderProfilesNotWritten) return Message{"reason.recorded-profiles-not-written", {}, {}};
    // A known line beats the generic statuses: exit 1 with a line holding the table's disk-full
    // words gives reason.disk-full, not reason.recorder-failed. With no ChildEnd at all, a matched
    // line is still returned.
    if (!known.Empty()) return known;
    if (end && end->ExitCode == kRecorderRefused) return Message{"reason.recorder-refused", {}, {}};
    if (end && end->ExitCode == kRecorderFailed) return Message{"reason.recorder-failed", {}, {}};
    if (end) return Message{"reason.exit-status", {{"status", std::to_string(*end->ExitCode)}}, {}};
    return {};
}

}  // namespace schedule
