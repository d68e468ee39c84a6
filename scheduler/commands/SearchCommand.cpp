// search: the guide's programmes to come that hold a text, as the page's search finds them.
#include <iostream>

#include "scheduler/commands/CommandLine.h"
#include "scheduler/commands/Commands.h"
#include "scheduler/readers/EpisodeNumber.h"
#include "scheduler/readers/TimeDisplay.h"
#include "scheduler/store/GuideViews.h"
#include "scheduler/texts/TerminalText.h"

namespace schedule {

namespace {

// The cap is passed to SearchProgrammes and is also what the final note is checked against.
constexpr size_t kMostShown = 200;

}  // namespace

void SearchCommand(SQLite::Database& database, const std::string& text, const Catalogue& texts, std::ostream& out) {
    const TimePoint now = Now();
    const std::vector<GuideProgramme> found = SearchProgrammes(database, text, now, kMostShown);
    if (found.empty()) {
        out << texts.Render({"command.search-found-nothing", {{"text", EscapedControls(text)}}}) << '\n';
        return;
    }
    for (const GuideProgramme& programme : found) {
        // A programme with no stop time shows only its start.
        out << FormatNearNow(programme.Start, now);
        if (programme.Stop) out << " to " << FormatNearNow(*programme.Stop, now);
        out << "  " << EscapedControls(programme.ChannelName) << "  " << EscapedControls(programme.Title);
        // A label built from season and episode number is preferred; the free-text Episode is used
        // only when that label is empty. If both are empty, nothing is added.
        const std::string episode = EpisodeLabel(programme.Season, programme.EpisodeNumber);
        if (!episode.empty() || !programme.Episode.empty())
            out << "  " << EscapedControls(episode.empty() ? programme.Episode : episode);
        // The sub-title goes on its own indented line under the programme.
        if (!programme.SubTitle.empty()) out << "\n    " << EscapedControls(programme.SubTitle);
        out << '\n';
    }
    // An exact count of 200 also gets this note, even when there were no more programmes to show.
    if (found.size() == kMostShown)
        out << texts.Render({"command.search-first-only", {{"most", std::to_string(kMostShown)}}}) << '\n';
}

void AddSearchCommand(CLI::App& app, CommandContext& context) {
    auto text = std::make_shared<std::string>();
    auto* command = app.add_subcommand(
        "search", "finds programmes to come by title, sub-title or description, case and accents ignored");
    command->add_option("TEXT", *text, "words to find, e.g. \"karambolage\" or \"tele\" for \"Télé\"")->required();
    command->callback([&context, text] {
        SQLite::Database database = OpenCommandDatabase(context);
        SearchCommand(database, *text, context.Texts(), std::cout);
    });
}

}  // namespace schedule
