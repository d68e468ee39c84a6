/*
 * Builds the end-of-recording summary and exit status from a RecordingResult. It also recognises
 * write failures in the engine's messages, and writes and counts the input-restart lines.
 */
#include "recorder/console/ConsoleSummary.h"

#include <cstdio>

#include "platform/CodePage.h"
#include "recorder/RecordingMonitor.h"

namespace {

std::string Duration(uint64_t milliseconds) {
    // Truncated to whole seconds, and hours do not wrap: 3,725,400 ms is 3725 s, which gives
    // "01:02:05".
    const uint64_t seconds = milliseconds / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%02llu:%02llu:%02llu", static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>(seconds / 60 % 60), static_cast<unsigned long long>(seconds % 60));
    return text;
}

std::string Size(const RecordingResult& result) {
    if (!result.FileExists) return "aucun fichier";
    // The KiB label is followed by the exact byte count.
    return SizeLabel(result.SizeAfter / 1024) + " (" + std::to_string(result.SizeAfter) + " octets)";
}

// French counts zero and one in the singular.
std::string Restarts(int count) {
    return std::to_string(count) + (count > 1 ? " red\xC3\xA9marrages" : " red\xC3\xA9marrage") +
           " de l'entr\xC3\xA9" "e";
}

}  // namespace

std::optional<std::string> WriteFailureReason(std::string_view engineMessage) {
    // Only the prefix is removed: "write error: No space left on device" gives "No space left on
    // device".
    for (const std::string_view start : {"cannot write: ", "write error: "})
        if (engineMessage.starts_with(start)) return std::string(engineMessage.substr(start.size()));
    return std::nullopt;
}

std::string WriteFailureText(const std::string& reason) {
    // The engine gives the C library's words, in English whatever the locale.
    if (reason == "No space left on device" || reason == "Disk quota exceeded") return "le disque est plein";
    return "l'\xC3\xA9" "criture a \xC3\xA9" "chou\xC3\xA9" " (" + reason + ")";
}

std::string InputRestartLine(const std::string& clock) { return clock + " " + std::string(kInputRestartText); }

int CountInputRestartLines(std::string_view log) {
    int count = 0;
    // The search resumes after each occurrence. An occurrence counts only when it ends its line or
    // the log, so text that goes on after it is not counted.
    for (size_t at = log.find(kInputRestartText); at != std::string_view::npos;
         at = log.find(kInputRestartText, at + kInputRestartText.size())) {
        const size_t end = at + kInputRestartText.size();
        if (end == log.size() || log[end] == '\n' || log[end] == '\r') ++count;
    }
    return count;
}

std::string SummaryLine(const RecordingResult& result) {
    return "Bilan : \xC2\xAB " + platform::AnsiToUtf8(result.FileName) + " \xC2\xBB, " + Size(result) + ", " +
           Duration(result.DurationMs) + " d'enregistrement, " + Restarts(result.Restarts) +
           (result.WriteFailure.empty() ? "" : ", \xC3\xA9" "criture interrompue : " + WriteFailureText(result.WriteFailure));
}

int ExitStatus(const RecordingResult& result, bool writeBackFailed) {
    // A missing recording or a failed write outranks profiles that could not be written back.
    if (!result.Recorded() || !result.WriteFailure.empty()) return kFailedStatus;
    return writeBackFailed ? kProfilesNotWrittenStatus : kRecordedStatus;
}
