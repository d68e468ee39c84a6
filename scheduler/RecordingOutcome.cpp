/*
 * Works out how one launch of a recorder ended, from the recorder's exit (when known), the last 64
 * KiB of its log and its file on disk. OutcomeOf takes the restart count and size from the log's
 * summary line, falls back to the file's size when the summary gives none, then sets state and
 * note. With an exit status, the state follows it; without one, it follows whether the size
 * reaches 1 KiB.
 */
#include "scheduler/RecordingOutcome.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "scheduler/RecorderSummary.h"

namespace schedule {

namespace {

// The recorder's own measure of a recording that worked: the file grew by 1 KiB at least.
constexpr int64_t kGrownEnough = 1024;

// The summary is among the log's last lines; a long recording's progress lines are skipped.
std::string LogTail(const std::string& path) {
    constexpr std::streamoff kTail = 64 * 1024;
    std::ifstream log(path, std::ios::binary | std::ios::ate);
    if (!log) return {};
    const std::streamoff size = log.tellg();
    // A 200000-byte log is read from offset 134464, and a shorter one is read whole. A log that
    // cannot be opened gives an empty tail, and so an empty summary.
    log.seekg(size > kTail ? size - kTail : 0);
    return std::string(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
}

std::string EndNote(const ChildEnd& end) {
    if (end.Signal) return "ended by signal " + std::to_string(*end.Signal);
    switch (*end.ExitCode) {
    case 0: return "";
    case 1: return "nothing recorded, or the profiles could not be written back";
    case 2: return "the recorder refused its order";
    default: return "exit status " + std::to_string(*end.ExitCode);
    }
}

}  // namespace

Outcome OutcomeOf(const Recording& recording, const std::optional<ChildEnd>& end) {
    Outcome outcome;
    const RecorderSummary summary = ReadRecorderSummary(LogTail(recording.Log));
    outcome.Restarts = summary.Restarts;
    outcome.Size = summary.Size;
    std::error_code error;
    if (!outcome.Size) {
        // The error_code overload reports a missing file instead of throwing. The size then stays
        // unset, counts as 0 below and, without an exit status, makes the state Failed.
        const auto fileSize = std::filesystem::file_size(recording.File, error);
        if (!error) outcome.Size = static_cast<int64_t>(fileSize);
    }
    if (end) {
        outcome.ExitStatus = end->ExitCode;
        outcome.State = end->ExitCode == 0 ? RecordingState::Done : RecordingState::Failed;
        outcome.Note = EndNote(*end);
    } else {
        outcome.State = outcome.Size.value_or(0) >= kGrownEnough ? RecordingState::Done : RecordingState::Failed;
        outcome.Note = "started by an earlier scheduler run: exit status unknown";
    }
    return outcome;
}

}  // namespace schedule
