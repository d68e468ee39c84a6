// add and priority: a recording by channel and times, or by title from the guide, and its priority.
#include <iostream>

#include "scheduler/store/RecordingStore.h"
#include "scheduler/store/Settings.h"
#include "scheduler/texts/TerminalText.h"
#include "scheduler/readers/TimeDisplay.h"
#include "scheduler/commands/CommandLine.h"
#include "scheduler/commands/Commands.h"
#include "scheduler/usecases/Record.h"
#include "scheduler/usecases/Recordings.h"

namespace schedule {

namespace {

// Prints one added recording through the "command.added" message. The episode label follows the
// title after a space when there is one, and both times are formatted against the same now.
void Report(const Catalogue& texts, std::ostream& out, const Recording& recording, TimePoint now) {
    out << texts.Render({"command.added",
                         {{"id", std::to_string(recording.Id)},
                          {"channel", EscapedControls(recording.ChannelName)},
                          {"title", EscapedControls(recording.Title) +
                                        (recording.EpisodeLabel.empty() ? "" : " " + recording.EpisodeLabel)},
                          {"start", FormatNearNow(recording.Start, now)},
                          {"stop", FormatNearNow(recording.Stop, now)},
                          {"file", EscapedControls(recording.File)}}})
        << '\n';
}

}  // namespace

// Calls Record once, then reports in a fixed order. A profile warning goes to `warnings` first.
// Then comes exactly one of three outcomes: an airing already planned, a replaced rule, or the new
// recordings with their notes and give-way lines.
void AddCommand(SQLite::Database& database, const AddRequest& request, const EnvironmentLookup& environment,
                const Catalogue& texts, std::ostream& out, std::ostream& warnings) {
    // One reading of the clock serves both Record and every FormatNearNow below, so the relative
    // times printed agree with what was planned.
    const TimePoint now = Now();
    const RecordOutcome outcome = Record(database, request, environment, now);
    // An unknown profile only warns; the report below goes on as usual.
    if (!outcome.Choice.ProfileKnown) {
        // When no profiles file was found, a catalogue text takes the place of the path in the
        // message.
        const std::string file = outcome.Choice.ProfilesFile.value_or(texts.Render({"command.any-profiles-file"}));
        warnings << texts.Render({"command.no-such-profile", {{"profile", outcome.Choice.Rule.Profile}, {"file", file}}})
                 << '\n';
    }
    // Planned means nothing new was added: the existing recording is named and the function
    // returns before any notes or additions.
    if (outcome.Planned) {
        out << texts.Render({"command.already-planned",
                             {{"id", std::to_string(outcome.Planned->Id)},
                              {"title", EscapedControls(outcome.Planned->Title)},
                              {"start", FormatNearNow(outcome.Planned->Start, now)}}})
            << '\n';
        return;
    }
    // Replaced holds the existing rule's id. This path also returns early, so no list of added
    // recordings follows.
    if (outcome.Replaced) {
        out << "rule #" << *outcome.Replaced << " now records " << (request.NewOnly ? "each new episode" : "every airing")
            << " of \"" << EscapedControls(request.GuideTitle) << "\" with these choices; its recordings to come are planned again\n";
        return;
    }
    // For a rule, the message takes the title from the stored rule in the outcome rather than from
    // the request.
    if (request.Every)
        out << texts.Render({request.NewOnly ? "command.each-new-episode" : "command.every-airing",
                             {{"title", EscapedControls(outcome.Choice.Rule.Title)}}})
            << '\n';
    // Each note is a Message rendered first on its own, then wrapped in the "command.note" line.
    for (const Message& note : outcome.Notes) out << texts.Render({"command.note", {{"note", texts.Render(note)}}}) << '\n';
    // Read back by id, one prepared statement for all: a rule may add thousands, the schedule hold far more.
    ForEachRecordingOf(database, outcome.Added,
                       [&texts, &out, now](const Recording& recording) { Report(texts, out, recording, now); });
    // An empty Added list gets this one line in place of any report.
    if (outcome.Added.empty()) out << texts.Render({"command.no-airing-yet"}) << '\n';
    // Give-way lines come after all reports, in Added's order. The max-parallel setting is read
    // again for each of them.
    for (int64_t id : outcome.Added)
        if (outcome.GivingWay.count(id))
            out << texts.Render({"command.gives-way",
                                 {{"id", std::to_string(id)}, {"most", ReadSetting(database, "max-parallel")}}})
                << '\n';
}

// SetRecordingPriority returns whether the recording still gives way after the change. The
// confirmation is always printed, and the warning follows only when that is true.
void PriorityCommand(SQLite::Database& database, int64_t id, int64_t priority, const Catalogue& texts, std::ostream& out) {
    const bool givesWay = SetRecordingPriority(database, id, priority, Now());
    // The same id pair serves both messages.
    const std::pair<std::string, std::string> idValue{"id", std::to_string(id)};
    out << texts.Render({"command.priority-set", {idValue, {"priority", std::to_string(priority)}}}) << '\n';
    if (givesWay) out << texts.Render({"command.still-gives-way", {idValue}}) << '\n';
}

// Every option writes into one AddRequest while CLI11 parses, and the callback reads it after the
// whole line is read. CLI11 enforces the option rules before the callback runs. --guide excludes
// --start, --stop, --duration and --title, and --every needs --guide. --new-only, --keep and
// --replace need --every, while --priority excludes it.
void AddAddCommand(CLI::App& app, CommandContext& context) {
    // Held by shared_ptr so the request outlives this function and stays alive as long as the
    // callback that captures it.
    auto add = std::make_shared<AddRequest>();
    auto* command = app.add_subcommand("add", "adds a recording, by channel and times or by title from the guide");
    command->add_option("--channel", add->Channel, "channel name, in any case (or tvg-id)");
    auto* start = command->add_option("--start", add->Start, "YYYY-MM-DD HH:MM[:SS][±HH:MM|Z], HH:MM[:SS], now or +SPAN");
    auto* stop = command->add_option("--stop", add->Stop, "same forms as --start");
    // --duration and --stop are two ways to give the end, so only one is allowed.
    auto* duration = command->add_option("--duration", add->Duration, "90s, 45m, 1h30m")->excludes(stop);
    auto* title = command->add_option("--title", add->Title, "broadcast title");
    auto* byGuide = command->add_option("--guide", add->GuideTitle, "a title of the guide: its next airing")
                        ->excludes(start)->excludes(stop)->excludes(duration)->excludes(title);
    auto* every = command->add_flag("--every", add->Every, "with --guide: every airing to come, also in guides imported later")
                      ->needs(byGuide);
    command->add_flag("--new-only", add->NewOnly, "with --every: each episode once, never a repeat (see list --airings)")
        ->needs(every);
    command->add_option("--keep", add->KeepCount, "with --every: keeps the N newest episodes recorded whole, deletes older ones")
        ->check(CLI::PositiveNumber)
        ->needs(every);
    command->add_option("--keep-days", add->KeepDays, "deletes its recordings D days after their broadcast (unless kept)")
        ->check(CLI::PositiveNumber);
    command->add_flag("--replace", add->Replace,
                      "with --every: the rule already there for this title and channel takes these choices")
        ->needs(every);
    command->add_option("--profile", add->Profile, "encoding profile of profils.xml (default: config default-profile)");
    command->add_option("--profiles", add->ProfilesFile,
                        "profils.xml (default: Programmations/profils.xml beside the recorder, else "
                        "$XDG_CONFIG_HOME/velmora/profils.xml, else /etc/velmora/profils.xml)");
    command->add_option("--pre", add->PreMinutes, "minutes recorded before the start (default: config default-pre)")
        ->check(CLI::NonNegativeNumber);
    command->add_option("--post", add->PostMinutes, "minutes recorded after the stop (default: config default-post)")
        ->check(CLI::NonNegativeNumber);
    command->add_option("--dir", add->Folder, "folder of the files (default: config folder, else $XDG_VIDEOS_DIR, else ~/Videos)");
    command->add_option("--name", add->NamePattern,
                        "file name pattern: %channel%, %title%, strftime's %Y %m %d %H %M, and / for folders inside "
                        "--dir (default: config name-pattern)");
    command->add_option("--priority", add->Priority,
                        "when tuners run short, higher first (default 0; among equals the earlier-added)")
        ->excludes(every);
    // `context` is captured by reference, so it must outlive the parsing of the command line.
    command->callback([&context, add] {
        SQLite::Database database = OpenCommandDatabase(context);
        // An empty name leaves the choice to $VELMORA_RECORDER, else to the usual places.
        add->Recorder = RecorderToStart(context, "");
        AddCommand(database, *add, context.Environment, context.Texts(), std::cout, std::cerr);
    });
}

void AddPriorityCommand(CLI::App& app, CommandContext& context) {
    // first is the recording id and second the new priority; both are required positionals.
    auto asked = std::make_shared<std::pair<int64_t, int64_t>>(0, 0);
    auto* command = app.add_subcommand("priority", "changes a recording's priority: priority ID N");
    command->add_option("ID", asked->first, "recording number, as list shows it")->required();
    command->add_option("N", asked->second, "higher first when tuners run short")->required();
    command->callback([&context, asked] {
        SQLite::Database database = OpenCommandDatabase(context);
        PriorityCommand(database, asked->first, asked->second, context.Texts(), std::cout);
    });
}

}  // namespace schedule
