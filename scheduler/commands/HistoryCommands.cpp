// delete, history, forget and keep: what was recorded and what stays of it.
#include <iomanip>
#include <iostream>

#include "scheduler/commands/CommandLine.h"
#include "scheduler/commands/Commands.h"
#include "scheduler/readers/TimeDisplay.h"
#include "scheduler/store/HistoryStore.h"
#include "scheduler/texts/TerminalText.h"
#include "scheduler/usecases/Deletion.h"
#include "scheduler/usecases/Forget.h"
#include "scheduler/usecases/Keeping.h"

namespace schedule {

namespace {

// Builds "channel - title episode" with each part escaped; the episode and its space are left out
// when empty. ("One", "News", "S01E02") gives "One - News S01E02".
std::string Named(const std::string& channel, const std::string& title, const std::string& episode) {
    return EscapedControls(channel) + " - " + EscapedControls(title) + (episode.empty() ? "" : " " + EscapedControls(episode));
}

// Deletes with DeletedByYou as the reason. It lists the files removed, then "it had no file" only
// when none was removed and none left, then the reason for each file left.
void DeleteCommand(SQLite::Database& database, int64_t id, const Catalogue& texts, std::ostream& out) {
    const Deletion deletion = DeleteRecording(database, id, DeletedByYou(), Now());
    const Recording& deleted = deletion.Deleted;
    out << "deleted #" << id << ": " << Named(deleted.ChannelName, deleted.Title, deleted.EpisodeLabel) << '\n';
    for (const std::string& file : deletion.FilesDeleted) out << "    " << EscapedControls(file) << '\n';
    if (deletion.FilesDeleted.empty() && deletion.FilesLeft.empty()) out << "it had no file\n";
    for (const auto& [file, why] : deletion.FilesLeft) out << "left: " << EscapedControls(texts.Render(why)) << '\n';
    out << "the history keeps what was recorded (velmora-schedule history)\n";
}

// ForEachHistoryEntry calls back once per entry. The header is printed lazily before the first
// entry, so an empty history gets only the closing line.
void HistoryCommand(SQLite::Database& database, const Catalogue& texts, std::ostream& out) {
    size_t listed = 0;
    ForEachHistoryEntry(database, [&](const HistoryEntry& entry) {
        if (listed++ == 0) out << "times in " << TimeZoneText(Now()) << "\nENTRY  STATE    START             CHANNEL - TITLE\n";
        // std::left stays set on the stream; each setw pads just the next field, giving columns of
        // 7, 9 and 18 characters.
        out << std::left << std::setw(7) << entry.Id << std::setw(9) << StateName(entry.State)
            << std::setw(18) << FormatLocalMinutes(entry.Start) << Named(entry.Channel, entry.Title, entry.EpisodeLabel)
            << (entry.SubTitle.empty() ? "" : " \"" + EscapedControls(entry.SubTitle) + "\"") << '\n';
        // Milliseconds are cut to whole seconds (5999 gives 5s) and set against the planned
        // length, Stop minus Start.
        out << "    recording #" << entry.RecordingId << ", " << entry.RecordedMs / 1000 << "s recorded of "
            << std::chrono::duration_cast<std::chrono::seconds>(entry.Stop - entry.Start).count() << "s";
        if (!entry.Reason.Empty()) out << ": " << EscapedControls(texts.Render(entry.Reason));
        out << '\n';
        // The deletion line appears only for entries that have a deletion time.
        if (entry.DeletedAt)
            out << "    deleted " << FormatLocalMinutes(*entry.DeletedAt) << ": "
                << EscapedControls(texts.Render(entry.DeletedWhy)) << '\n';
        if (entry.Forgotten) out << "    forgotten: recorded again by rules for new episodes only\n";
    });
    if (listed == 0) out << "no recording has ended yet\n";
}

// ForgetEpisode returns the entry and the ids of the recordings it planned again; each of them is
// listed with its start near now.
void ForgetCommand(SQLite::Database& database, int64_t entryId, std::ostream& out) {
    const Forgotten forgotten = ForgetEpisode(database, entryId, Now());
    const HistoryEntry& entry = forgotten.Entry;
    out << "forgot entry " << entryId << ": " << Named(entry.Channel, entry.Title, entry.EpisodeLabel)
        << "; rules for new episodes only record it again\n";
    ForEachRecordingOf(database, forgotten.Planned, [&out](const Recording& recording) {
        out << "added #" << recording.Id << ": " << Named(recording.ChannelName, recording.Title, recording.EpisodeLabel)
            << ", " << FormatNearNow(recording.Start, Now()) << '\n';
    });
}

// Three ways to keep: forever, a number of days, or neither, which means as the rule says. The
// as-rule choice is passed on only by giving neither of the other two.
void KeepCommand(SQLite::Database& database, int64_t id, bool forever, std::optional<int> days, std::ostream& out) {
    const Recording kept = KeepRecording(database, id, forever, days);
    out << "#" << id << " " << Named(kept.ChannelName, kept.Title, kept.EpisodeLabel) << " is kept "
        << (forever ? "forever" : days ? std::to_string(*days) + " days after its broadcast" : "as its rule says")
        << '\n';
}

}  // namespace

void AddHistoryCommands(CLI::App& app, CommandContext& context) {
    // Each subcommand keeps its own shared storage, written by CLI11 during parsing and read by
    // its callback.
    auto id = std::make_shared<int64_t>(0);
    auto* remove = app.add_subcommand("delete", "deletes a finished recording: its files and its entry (the history keeps it)");
    remove->add_option("ID", *id, "recording number, as list shows it")->required();
    remove->callback([&context, id] {
        SQLite::Database database = OpenCommandDatabase(context);
        DeleteCommand(database, *id, context.Texts(), std::cout);
    });

    // Takes no arguments; the callback only opens the database and lists.
    app.add_subcommand("history", "lists what was recorded, failed or deleted, the latest first")->callback([&context] {
        SQLite::Database database = OpenCommandDatabase(context);
        HistoryCommand(database, context.Texts(), std::cout);
    });

    auto entry = std::make_shared<int64_t>(0);
    auto* forget = app.add_subcommand("forget", "forgets a history entry: rules for new episodes only record it again");
    forget->add_option("ENTRY", *entry, "entry number, as history shows it")->required();
    forget->callback([&context, entry] {
        SQLite::Database database = OpenCommandDatabase(context);
        ForgetCommand(database, *entry, std::cout);
    });

    // The exclusions below allow at most one of Forever, Days and AsRule to be set.
    struct Keeping {
        int64_t Id = 0;
        bool Forever = false, AsRule = false;
        std::optional<int> Days;
    };
    auto keeping = std::make_shared<Keeping>();
    auto* keep = app.add_subcommand("keep", "how long a recording is kept: --forever, --days D or --as-rule");
    keep->add_option("ID", keeping->Id, "recording number, as list shows it")->required();
    auto* forever = keep->add_flag("--forever", keeping->Forever, "never deleted but by you");
    auto* days = keep->add_option("--days", keeping->Days, "deleted D days after its broadcast")
                     ->check(CLI::PositiveNumber)
                     ->excludes(forever);
    keep->add_flag("--as-rule", keeping->AsRule, "as its rule says (else until deleted)")->excludes(forever)->excludes(days);
    keep->callback([&context, keeping] {
        // Giving none of the three is refused before the database is opened.
        if (!keeping->Forever && !keeping->Days && !keeping->AsRule)
            throw CommandError({"command.keep-how-long"});
        SQLite::Database database = OpenCommandDatabase(context);
        KeepCommand(database, keeping->Id, keeping->Forever, keeping->Days, std::cout);
    });
}

}  // namespace schedule
