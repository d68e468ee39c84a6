#include "recorder/console/ConsoleSummary.h"

#include <cstdio>

#include "platform/CodePage.h"
#include "recorder/RecordingMonitor.h"

namespace {

std::string Duration(uint64_t milliseconds) {
    const uint64_t seconds = milliseconds / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu", static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>(seconds / 60 % 60), static_cast<unsigned long long>(seconds % 60));
    return text;
}

std::string Size(const RecordingResult& result) {
    if (!result.FileExists) return "aucun fichier";
    return SizeLabel(result.SizeAfter / 1024) + " (" + std::to_string(result.SizeAfter) + " octets)";
}

// French counts zero and one in the singular.
std::string Restarts(int count) {
    return std::to_string(count) + (count > 1 ? " red\xC3\xA9marrages" : " red\xC3\xA9marrage") +
           " de l'entr\xC3\xA9" "e";
}

}  // namespace

std::string SummaryLine(const RecordingResult& result) {
    return "Bilan : \xC2\xAB " + platform::Windows1252ToUtf8(result.FileName) + " \xC2\xBB, " + Size(result) + ", " +
           Duration(result.DurationMs) + " d'enregistrement, " + Restarts(result.Restarts);
}

int ExitStatus(const RecordingResult& result, bool writeBackFailed) {
    return result.Recorded() && !writeBackFailed ? kRecordedStatus : kFailedStatus;
}
