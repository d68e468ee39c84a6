#include "scheduler/runner/RecordingOutcome.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "recorder/RecordingMonitor.h"
#include "recorder/console/ConsoleSummary.h"
#include "scheduler/planning/RecorderCommand.h"
#include "scheduler/runner/FreeSpace.h"
#include "scheduler/runner/RecorderReasons.h"

namespace schedule {

namespace {

// Less room than this left on the file's disk after a failure: the disk was full.
constexpr uint64_t kFullDiskRoom = 1024 * 1024;
// The recorder's own measure of a file that holds a recording: 1 KiB.
constexpr uint64_t kSmallestRecording = 1024;
// A recorder is started again only when this much of the window is left.
constexpr std::chrono::seconds kWorthStartingAgain{5};

// What was written after the last launch mark, within the file's last `tail` bytes.
std::string LastLaunchText(const std::string& path, std::streamoff tail) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return {};
    const std::streamoff size = file.tellg();
    file.seekg(size > tail ? size - tail : 0);
    std::string text(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>{});
    const size_t mark = text.rfind(kLaunchMark);
    if (mark == std::string::npos) return text;
    const size_t lineEnd = text.find('\n', mark);
    return lineEnd == std::string::npos ? std::string() : text.substr(lineEnd + 1);
}

std::string LastLine(const std::string& text) {
    size_t end = text.find_last_not_of("\r\n \t");
    if (end == std::string::npos) return {};
    const size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start == std::string::npos ? 0 : start + 1));
}

bool DiskFullAt(const std::string& file) {
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    const std::optional<uint64_t> free = FreeSpaceAt(folder.empty() ? "." : folder);
    return free && *free < kFullDiskRoom;
}

std::chrono::seconds Window(const Recording& recording) { return recording.WindowStop() - recording.WindowStart(); }

// The time from the launch's start to the file's last write; none when either is unknown.
std::optional<int64_t> MsToLastWrite(const std::string& file, const LaunchStart& start) {
    std::error_code error;
    const auto written = std::filesystem::last_write_time(file, error);
    if (error || !start.At) return std::nullopt;
    const auto lastWrite = std::chrono::file_clock::to_sys(written);
    return std::max<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(lastWrite - *start.At).count(), 0);
}

// A launch without a summary: from its start to the file's last write, when the file grew.
void MeasureFromFile(const std::string& file, const LaunchStart& start, RecorderSummary& summary) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error || static_cast<int64_t>(size) - start.FileSize < static_cast<int64_t>(kSmallestRecording)) return;
    const std::optional<int64_t> recorded = MsToLastWrite(file, start);
    if (!recorded) return;
    summary.Size = size;
    summary.RecordedMs = recorded;
}

// The recorder counts its whole run; what the file holds is less: nothing came for
// kStallMs before each restart of the input, nor after the file's last write when that
// came a stall's length or more before the end (a shorter gap is the muxer's buffering).
int64_t TimeTheFileHolds(const std::string& file, const LaunchStart& start, const RecorderSummary& summary) {
    const int64_t run = *summary.RecordedMs;
    int64_t recorded = run - static_cast<int64_t>(kStallMs) * summary.Restarts.value_or(0);
    if (const std::optional<int64_t> toLastWrite = MsToLastWrite(file, start);
        toLastWrite && run - *toLastWrite >= static_cast<int64_t>(kStallMs))
        recorded = std::min(recorded, *toLastWrite);
    return std::max<int64_t>(recorded, 0);
}

}  // namespace

LaunchEnd ReadLaunchEnd(const std::string& log, const std::string& errors, const std::string& file,
                        const std::optional<ChildEnd>& exit, const LaunchStart& start) {
    LaunchEnd end;
    end.Exit = exit;
    // The summary and the last error are among the last lines.
    constexpr std::streamoff kTail = 64 * 1024;
    end.Summary = ReadRecorderSummary(LastLaunchText(log, kTail));
    if (!end.Summary.Found) {
        MeasureFromFile(file, start, end.Summary);
        end.MeasuredFromFile = end.Summary.RecordedMs.has_value();
    } else if (end.Summary.RecordedMs) {
        end.Summary.RecordedMs = TimeTheFileHolds(file, start, end.Summary);
    }
    end.LastErrorLine = LastLine(LastLaunchText(errors, kTail));
    if (!end.Summary.WriteFailure.empty()) end.LastErrorLine = end.Summary.WriteFailure;
    const bool endedWell = exit && exit->ExitCode && (*exit->ExitCode == kRecorderRecorded ||
                                                      *exit->ExitCode == kRecorderProfilesNotWritten);
    end.DiskFull = (!endedWell && DiskFullAt(file)) || end.Summary.WriteFailure.find("disque est plein") != std::string::npos;
    return end;
}

Recording CountLaunch(Recording recording, const LaunchEnd& end) {
    // The recorder's time runs from its start; a launch that left no file of its own
    // measure, or whose order was refused, recorded nothing.
    const bool wroteAFile = end.Summary.Size && *end.Summary.Size >= kSmallestRecording;
    const bool refused = end.Exit && end.Exit->ExitCode == kRecorderRefused;
    if (wroteAFile && !refused) recording.RecordedMs += end.Summary.RecordedMs.value_or(0);
    if (end.Summary.Restarts) recording.Restarts = recording.Restarts.value_or(0) + *end.Summary.Restarts;
    if (end.Summary.Size) recording.Size = static_cast<int64_t>(*end.Summary.Size);
    return recording;
}

bool ToStartAgain(const LaunchEnd& end, std::chrono::milliseconds remaining) {
    if (end.DiskFull || (end.Exit && end.Exit->ExitCode == kRecorderRefused)) return false;
    return remaining >= kWorthStartingAgain;
}

int RestartsSoFar(const Recording& running) {
    // The whole launch: its restart lines are spread over it.
    const std::string launch = LastLaunchText(running.Log, std::numeric_limits<std::streamoff>::max());
    return running.Restarts.value_or(0) + CountInputRestartLines(launch);
}

Message Coverage(const Recording& counted) {
    const std::chrono::seconds window = Window(counted);
    const std::chrono::seconds recorded =
        std::min(window, std::chrono::duration_cast<std::chrono::seconds>(std::chrono::milliseconds(counted.RecordedMs)));
    Message coverage{"note.coverage",
                     {{"recorded", recorded.count() > 0 ? SpanText(recorded) : "0s"}, {"window", SpanText(window)}},
                     {}};
    if (recorded < window) coverage.More.push_back(Message{"note.missing", {{"missing", SpanText(window - recorded)}}, {}});
    return coverage;
}

Outcome FinalOutcome(const Recording& counted, const LaunchEnd& end, const Message& endedBy) {
    Outcome outcome;
    outcome.ExitStatus = end.Exit ? end.Exit->ExitCode : std::nullopt;
    outcome.Restarts = counted.Restarts;
    outcome.Size = counted.Size;
    outcome.RecordedMs = counted.RecordedMs;
    outcome.Reason = endedBy.Empty() ? RecorderEndReason(end.Exit, end.LastErrorLine, end.DiskFull) : endedBy;
    const double share = static_cast<double>(counted.RecordedMs) /
                         (1000.0 * static_cast<double>(std::max<int64_t>(Window(counted).count(), 1)));
    const bool stalled = counted.Restarts.value_or(0) > 0;
    if (counted.RecordedMs <= 0 || (end.Exit && end.Exit->ExitCode == kRecorderRefused))
        outcome.State = RecordingState::Failed;
    else if (share < kWholeShare || stalled)
        outcome.State = RecordingState::Partial;
    else
        outcome.State = RecordingState::Done;
    if (outcome.State != RecordingState::Failed) {
        outcome.Note = Coverage(counted);
        // The recorder restarts an input that gave nothing for 25 s: that much at least is missing.
        if (stalled)
            outcome.Note.More.push_back(Message{"note.stalled", {{"count", std::to_string(*counted.Restarts)}}, {}});
        // Launches are told apart from the recorder's own restarts of its input.
        if (counted.Launches > 1)
            outcome.Note.More.push_back(
                Message{"note.started-again", {{"count", std::to_string(counted.Launches - 1)}}, {}});
    }
    return outcome;
}

}  // namespace schedule
