// list: the recordings to come, running and finished, with their outcome.
#include <algorithm>
#include <iomanip>

#include "platform/CodePage.h"
#include "scheduler/Commands.h"
#include "scheduler/Conflicts.h"
#include "scheduler/RecordingStore.h"
#include "scheduler/Settings.h"
#include "scheduler/TerminalText.h"
#include "scheduler/TimeDisplay.h"

namespace schedule {

namespace {

// Columns are padded by characters, not bytes.
std::string Padded(const std::string& text, size_t width) {
    const size_t length = platform::Utf8Length(text);
    return text + std::string(width > length ? width - length : 0, ' ');
}

std::string PaddingText(const Recording& recording) {
    if (recording.Pre.count() == 0 && recording.Post.count() == 0) return "";
    // Appended rather than concatenated, which GCC 12 wrongly warns about.
    std::string text = "-";
    return text.append(std::to_string(recording.Pre.count() / 60))
        .append("/+")
        .append(std::to_string(recording.Post.count() / 60))
        .append(" min");
}

std::string OutcomeText(const Recording& recording) {
    std::string text;
    auto add = [&text](const std::string& piece) { text += (text.empty() ? "" : ", ") + piece; };
    if (recording.ExitStatus) add("exit " + std::to_string(*recording.ExitStatus));
    if (recording.Size) add(std::to_string(*recording.Size) + " bytes");
    if (recording.State == RecordingState::Done || recording.State == RecordingState::Failed ||
        recording.State == RecordingState::Partial)
        add(recording.Restarts ? std::to_string(*recording.Restarts) + " restarts" : "restarts unknown");
    if (!recording.Note.empty()) add(recording.Note);
    return text;
}

}  // namespace

void ListCommand(SQLite::Database& database, std::ostream& out) {
    const TimePoint now = Now();
    const std::vector<Recording> recordings = ListRecordings(database);
    if (recordings.empty()) {
        out << "no recording\n";
        return;
    }
    const std::set<int64_t> givingWay = RecordingsThatGiveWay(database, now);
    const std::string today = FormatLocalPattern(now, "%Y-%m-%d");
    struct Row {
        std::string Start, Stop, Channel;
    };
    std::vector<Row> rows;
    rows.reserve(recordings.size());
    size_t channelWidth = 7, startWidth = 5, stopWidth = 5;
    for (const Recording& recording : recordings) {
        Row row{FormatNearToday(recording.Start, today), FormatNearToday(recording.Stop, today),
                EscapedControls(recording.ChannelName)};
        channelWidth = std::max(channelWidth, platform::Utf8Length(row.Channel));
        startWidth = std::max(startWidth, row.Start.size());
        stopWidth = std::max(stopWidth, row.Stop.size());
        rows.push_back(std::move(row));
    }

    out << "times in " << TimeZoneText(now) << ", today " << today << '\n';
    out << "ID    " << Padded("STATE", 11) << Padded("START", startWidth + 2) << Padded("STOP", stopWidth + 2)
        << Padded("PADDING", 13) << Padded("CHANNEL", channelWidth + 2) << "TITLE\n";
    for (size_t i = 0; i < recordings.size(); ++i) {
        const Recording& recording = recordings[i];
        const bool conflict = givingWay.count(recording.Id) > 0;
        const std::string stateText(conflict ? StateName(RecordingState::Conflict) : StateName(recording.State));
        out << std::left << std::setw(6) << recording.Id << Padded(stateText, 11) << Padded(rows[i].Start, startWidth + 2)
            << Padded(rows[i].Stop, stopWidth + 2) << Padded(PaddingText(recording), 13)
            << Padded(rows[i].Channel, channelWidth + 2) << EscapedControls(recording.Title) << '\n';
        const std::string outcome = OutcomeText(recording);
        out << "    " << EscapedControls(recording.File) << (outcome.empty() ? "" : "\n    " + EscapedControls(outcome))
            << '\n';
        if (!recording.Reason.empty()) out << "    reason: " << EscapedControls(recording.Reason) << '\n';
    }
    if (!givingWay.empty())
        out << "conflict: more recordings at once than the " << ReadSetting(database, "max-parallel")
            << " that can run together (config max-parallel); those added later or with a lower priority give way\n";
}

}  // namespace schedule
