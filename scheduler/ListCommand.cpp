// list: the recordings to come, running and finished, with their outcome.
#include <algorithm>
#include <iomanip>

#include "platform/CodePage.h"
#include "scheduler/Commands.h"
#include "scheduler/Conflicts.h"
#include "scheduler/RecordingStore.h"

namespace schedule {

namespace {

// Columns are padded by characters, not bytes.
std::string Padded(const std::string& text, size_t width) {
    // Counts UTF-8 characters: "Café" is 4 long, so at width 7 it gets 3 spaces. A longer text is
    // not cut and pushes the next column.
    const size_t length = platform::Utf8Length(text);
    return text + std::string(width > length ? width - length : 0, ' ');
}

// Pieces are joined by ", ". Restarts are shown only for finished states, as "restarts unknown"
// when none were stored.
std::string OutcomeText(const Recording& recording) {
    std::string text;
    auto add = [&text](const std::string& piece) { text += (text.empty() ? "" : ", ") + piece; };
    if (recording.ExitStatus) add("exit " + std::to_string(*recording.ExitStatus));
    if (recording.Size) add(std::to_string(*recording.Size) + " bytes");
    if (recording.State == state::Done || recording.State == state::Partial || recording.State == state::Failed)
        add(recording.Restarts ? std::to_string(*recording.Restarts) + " restarts" : "restarts unknown");
    if (!recording.Note.empty()) add(recording.Note);
    if (!recording.Reason.empty()) add(recording.Reason);
    return text;
}

}  // namespace

void ListCommand(SQLite::Database& database, int maxParallel, std::ostream& out) {
    const std::vector<Recording> recordings = ListRecordings(database);
    if (recordings.empty()) {
        out << "no recording\n";
        return;
    }
    // Only scheduled or running recordings not yet ended are checked, so a past overlap is never
    // marked.
    const std::set<int64_t> conflicts = FindConflicts(UpcomingWindows(recordings, Now()), maxParallel);
    // At least 7, the width of the "CHANNEL" heading.
    size_t channelWidth = 7;
    for (const Recording& recording : recordings) channelWidth = std::max(channelWidth, platform::Utf8Length(recording.ChannelName));

    out << "ID  " << Padded("STATE", 13) << Padded("START", 18) << Padded("STOP", 7) << Padded("CHANNEL", channelWidth + 2)
        << "TITLE\n";
    for (const Recording& recording : recordings) {
        // " !" marks a recording that takes part in a conflict; the footer below explains it.
        const std::string stateText = recording.State + (conflicts.count(recording.Id) ? " !" : "");
        // std::left with setw(4) pads the id, so an id of four digits or more shifts that row's
        // columns.
        out << std::left << std::setw(4) << recording.Id << Padded(stateText, 13)
            << Padded(FormatLocalMinutes(recording.Start), 18) << Padded(FormatLocalPattern(recording.Stop, "%H:%M"), 7)
            << Padded(recording.ChannelName, channelWidth + 2) << recording.Title << '\n';
        const std::string outcome = OutcomeText(recording);
        // The main file, then each further file, each on its own indented line.
        out << "    " << recording.File << '\n';
        for (const std::string& file : recording.Files) out << "    " << file << '\n';
        if (!outcome.empty()) out << "    " << outcome << '\n';
    }
    if (!conflicts.empty())
        out << "! more recordings at once than the " << maxParallel << " that can run together (--max-parallel)\n";
}

}  // namespace schedule
