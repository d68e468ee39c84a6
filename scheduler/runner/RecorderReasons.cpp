#include "scheduler/runner/RecorderReasons.h"

#include <cstring>
#include <string_view>

namespace schedule {

namespace {

struct KnownLine {
    std::string_view Words;  // in the recorder's line
    std::string_view Reason;
};

// The recorder's own messages, as velmora-recorder writes them.
constexpr KnownLine kKnownLines[] = {
    {"le disque est plein", "the disk is full"},
    {"Rien n'a \xC3\xA9t\xC3\xA9 enregistr\xC3\xA9", "nothing came from the channel's address"},
    {"un autre enregistrement \xC3\xA9" "crit d\xC3\xA9j\xC3\xA0 ce fichier", "another recorder already writes this file"},
    {"\xC3\x89" "criture impossible", "the file could not be written"},
    {"n'existe pas en Windows-1252", "a text holds a character the recorder cannot keep"},
    {"option inconnue", "the recorder did not understand its order"},
    {"valeur manquante", "the recorder did not understand its order"},
    {"Profils non r\xC3\xA9\xC3\xA9" "crits", "the profiles could not be written back"},
};

std::string_view KnownReason(const std::string& line) {
    for (const KnownLine& known : kKnownLines)
        if (line.find(known.Words) != std::string::npos) return known.Reason;
    return {};
}

}  // namespace

std::string ReasonInWords(const std::optional<ChildEnd>& end, const std::string& lastErrorLine, bool diskFull) {
    if (diskFull) return "the disk is full";
    const std::string_view known = KnownReason(lastErrorLine);
    if (end && end->Signal)
        return "the recorder was ended by signal " + std::to_string(*end->Signal) + " (" + strsignal(*end->Signal) + ")";
    if (end && end->ExitCode == kRecorderRecorded) return "";
    if (end && end->ExitCode == kRecorderProfilesNotWritten) return "recorded, but the profiles could not be written back";
    if (!known.empty()) return std::string(known);
    if (end && end->ExitCode == kRecorderRefused) return "the recorder refused its order";
    if (end && end->ExitCode == kRecorderFailed) return "the recorder failed (see its log)";
    if (end) return "the recorder ended with exit status " + std::to_string(*end->ExitCode) + " (see its log)";
    return "";
}

}  // namespace schedule
