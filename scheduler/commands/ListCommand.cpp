// list: the recordings to come, running and finished, with their outcome.
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <iomanip>
#include <iostream>

#include "platform/CodePage.h"
#include "scheduler/commands/CommandLine.h"
#include "scheduler/commands/Commands.h"
#include "scheduler/planning/Conflicts.h"
#include "scheduler/store/DatabaseTrouble.h"
#include "scheduler/texts/OutcomeText.h"
#include "scheduler/runner/RecordingOutcome.h"
#include "scheduler/store/RecordingStore.h"
#include "scheduler/store/SeriesStore.h"
#include "scheduler/store/Settings.h"
#include "scheduler/texts/TerminalText.h"
#include "scheduler/readers/TimeDisplay.h"

namespace schedule {

namespace {

// Columns are padded by characters, not bytes.
std::string Padded(const std::string& text, size_t width) {
    // Text already as wide as the column or wider is returned whole, with no cut, so the rest of
    // that row shifts right. Example: "STATE" at width 11 gets six spaces, and "Élan" (5 bytes, 4
    // characters) at width 11 gets seven.
    const size_t length = platform::Utf8Length(text);
    return text + std::string(width > length ? width - length : 0, ' ');
}

std::string PaddingText(const Recording& recording) {
    // With no padding on either side the PADDING column stays blank. Otherwise both counts are
    // divided by 60 and shown as minutes: Pre 120 and Post 300 give "-2/+5 min", and 90 gives 1
    // because the division truncates.
    if (recording.Pre.count() == 0 && recording.Post.count() == 0) return "";
    // Appended rather than concatenated, which GCC 12 wrongly warns about.
    std::string text = "-";
    return text.append(std::to_string(recording.Pre.count() / 60))
        .append("/+")
        .append(std::to_string(recording.Post.count() / 60))
        .append(" min");
}

// The longest channel name as list shows it, and at least the column's title.
size_t ChannelColumnWidth(SQLite::Database& database) {
    // Starting at the title's width keeps the header from being wider than its column when every
    // name is shorter.
    size_t width = std::string_view("CHANNEL").size();
    SQLite::Statement names(database, "SELECT name FROM channels");
    while (names.executeStep())
        width = std::max(width, platform::Utf8Length(EscapedControls(names.getColumn("name").getString())));
    // Every channel in the table counts, not only those with a listed recording, so the column can
    // be wider than the rows need.
    return width;
}

}  // namespace

// The notices about the database and failed sources come first. Rows are then written one at a
// time as ForEachListed hands them over. The header comes before the first row only, and the
// closing notices come after the last.
void ListCommand(SQLite::Database& database, const Catalogue& texts, std::ostream& out) {
    if (const auto trouble = ReadDatabaseTrouble(database.getFilename())) out << DatabaseTroubleText(*trouble) << '\n';
    ReportFailedSources(database, texts, out);
    const TimePoint now = Now();
    // Recordings in this set are shown as Conflict whatever their stored state is, and a non-empty
    // set adds the closing conflict note.
    const std::set<int64_t> givingWay = RecordingsThatGiveWay(database, now);
    // Today's date goes to FormatNearToday for each start and stop, and is also shown in the
    // header line.
    const std::string today = FormatLocalPattern(now, "%Y-%m-%d");
    // Written as they are read, so that a long list needs no more memory than a short one:
    // the channel column is as wide as the longest name, the times as wide as a date and time.
    const size_t timeWidth = FormatLocalMinutes(now).size() + 2, channelWidth = ChannelColumnWidth(database) + 2;
    size_t listed = 0;
    ForEachListed(database, [&](const Recording& recording) {
        // Counting here lets the header wait for a real row, so an empty schedule prints no
        // header. The same count chooses the no-recording message below.
        if (listed++ == 0) {
            out << texts.Render({"list.times-in", {{"zone", TimeZoneText(now)}, {"today", today}}}) << '\n';
            // The ID column is six characters wide, matching setw(6) below. An ID longer than six
            // digits pushes the rest of its row right.
            out << "ID    " << Padded("STATE", 11) << Padded("START", timeWidth) << Padded("STOP", timeWidth)
                << Padded("PADDING", 13) << Padded("CHANNEL", channelWidth) << "TITLE\n";
        }
        // The conflict state changes only what is shown here, not the recording itself.
        const bool conflict = givingWay.count(recording.Id) > 0;
        const std::string stateText(conflict ? StateName(RecordingState::Conflict) : StateName(recording.State));
        // std::left sticks to the stream, so the ID is padded on its right like the other columns.
        out << std::left << std::setw(6) << recording.Id << Padded(stateText, 11)
            << Padded(FormatNearToday(recording.Start, today), timeWidth)
            << Padded(FormatNearToday(recording.Stop, today), timeWidth) << Padded(PaddingText(recording), 13)
            << Padded(EscapedControls(recording.ChannelName), channelWidth) << EscapedControls(recording.Title)
            << (recording.EpisodeLabel.empty() ? "" : " " + recording.EpisodeLabel) << '\n';
        // Restarts are counted only for a running recording; every other recording passes 0 to
        // OutcomeText.
        const std::string outcome =
            OutcomeText(recording, recording.State == RecordingState::Running ? RestartsSoFar(recording) : 0, texts);
        // Each file is shown on its own line, indented four spaces under its row.
        out << "    " << EscapedControls(recording.File) << '\n';
        for (const std::string& file : recording.Files) out << "    " << EscapedControls(file) << '\n';
        if (!outcome.empty()) out << "    " << EscapedControls(outcome) << '\n';
        // Each note is rendered from the catalogue and escaped first, then placed into its list
        // template. An empty note gets no line.
        if (!recording.Reason.Empty())
            out << "    " << texts.Render({"list.reason", {{"reason", EscapedControls(texts.Render(recording.Reason))}}}) << '\n';
        if (!recording.PlannedWhy.Empty())
            out << "    " << texts.Render({"list.why", {{"why", EscapedControls(texts.Render(recording.PlannedWhy))}}}) << '\n';
        if (!recording.SpaceWarning.Empty())
            out << "    " << texts.Render({"list.warning", {{"warning", EscapedControls(texts.Render(recording.SpaceWarning))}}})
                << '\n';
        if (!recording.AfterOutcome.Empty())
            out << "    " << texts.Render({"list.after", {{"after", EscapedControls(texts.Render(recording.AfterOutcome))}}})
                << '\n';
    });
    // The message appears only when ForEachListed gave no row at all.
    if (listed == 0) out << texts.Render({"list.no-recording"}) << '\n';
    // The note names the max-parallel setting, read from the database at this point.
    if (!givingWay.empty()) out << texts.Render({"list.conflict", {{"most", ReadSetting(database, "max-parallel")}}}) << '\n';
}

void AddListCommand(CLI::App& app, CommandContext& context) {
    // Held in a shared_ptr so the flag's storage outlives this function; the callback captures
    // that pointer by value. The context is captured by reference, so it must outlive the app.
    auto airings = std::make_shared<bool>(false);
    auto* command = app.add_subcommand("list", "shows the recordings to come, running and finished");
    command->add_flag("--airings", *airings, "also the airings passed over for new episodes only, and why");
    command->callback([&context, airings] {
        SQLite::Database database = OpenCommandDatabase(context);
        ListCommand(database, context.Texts(), std::cout);
        // The skipped airings are printed after the list, using the same open database.
        if (*airings) ListSkippedAiringsCommand(database, context.Texts(), std::cout);
    });
}

}  // namespace schedule
