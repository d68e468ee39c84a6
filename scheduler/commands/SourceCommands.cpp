// guide source and channels source: add, list, remove; the failures list shows.
#include <iostream>

#include "scheduler/commands/CommandLine.h"
#include "scheduler/commands/Commands.h"
#include "scheduler/runner/SourceRefresh.h"
#include "scheduler/usecases/Sources.h"

namespace schedule {

namespace {

// Three cases are told apart in order. With no attempt, the source is "not imported". An attempt
// with no error shows when it was imported. An error shows the failure, then the last success if
// there ever was one. Each case comes after "#id  location" and a new indented line.
std::string Described(const Source& source, const Catalogue& texts) {
    std::string text = "#" + std::to_string(source.Id) + "  " + source.Location + "\n    ";
    // LastAttempt is tested before LastError, so a source never tried never reaches the error
    // branch.
    if (!source.LastAttempt) return text + texts.Render({"command.source-not-imported"});
    const std::pair<std::string, std::string> attempted{"when", FormatLocalMinutes(*source.LastAttempt)};
    if (source.LastError.empty()) return text + texts.Render({"command.source-imported", {attempted}});
    text += texts.Render({"command.source-failed", {attempted, {"error", source.LastError}}});
    // A source that has failed every time has no LastSuccess, so it gets no second line.
    if (source.LastSuccess)
        text += "\n    " + texts.Render({"command.source-last-imported", {{"when", FormatLocalMinutes(*source.LastSuccess)}}});
    return text;
}

}  // namespace

void AddSourceCommand(SQLite::Database& database, const std::string& kind, const std::string& location,
                      const Catalogue& texts, std::ostream& out) {
    // The reply is printed from what was stored (kept ID, location and refresh time), not from the
    // location as it was typed.
    const SourceKept kept = AddDailySource(database, kind, location);
    out << texts.Render({"command.source-added",
                         {{"kind", kind}, {"id", std::to_string(kept.Id)}, {"location", kept.Location}, {"at", kept.RefreshAt}}})
        << '\n';
}

void ListSourcesCommand(SQLite::Database& database, const std::string& kind, const Catalogue& texts, std::ostream& out) {
    const std::vector<Source> sources = ListDailySources(database, kind);
    // With no sources, only this message is printed: the refresh line below also needs a non-empty
    // list.
    if (sources.empty()) out << texts.Render({"command.no-sources", {{"kind", kind}}}) << '\n';
    for (const Source& source : sources) out << Described(source, texts) << '\n';
    // The next refresh is shown only when one is known and this kind has at least one source.
    if (const std::optional<TimePoint> next = NextSourceRefresh(database, Now()); next && !sources.empty())
        out << texts.Render({"command.next-refresh", {{"when", FormatLocalMinutes(*next)}}}) << '\n';
}

void RemoveSourceCommand(SQLite::Database& database, const std::string& kind, int64_t id, const Catalogue& texts,
                         std::ostream& out) {
    RemoveDailySource(database, kind, id);
    out << texts.Render({"command.source-removed", {{"kind", kind}, {"id", std::to_string(id)}}}) << '\n';
}

// Called with an empty kind, and each line names its source's kind. A source with a LastError must
// also have a LastAttempt, as it is dereferenced without a check.
void ReportFailedSources(SQLite::Database& database, const Catalogue& texts, std::ostream& out) {
    for (const Source& source : ListDailySources(database, {}))
        if (!source.LastError.empty())
            out << texts.Render({"command.failed-source",
                                 {{"kind", source.Kind},
                                  {"id", std::to_string(source.Id)},
                                  {"when", FormatLocalMinutes(*source.LastAttempt)},
                                  {"error", source.LastError}}})
                << '\n';
}

// Exactly one of add, list or remove must follow "source". The kind is captured by value, so each
// parent's commands keep their own kind. The location and ID are shared_ptrs whose storage
// outlives this function.
void AddSourceCommands(CLI::App& parent, const std::string& kind, const std::string& what, CommandContext& context) {
    auto* source = parent.add_subcommand("source", what + " imported again each day (config guide-refresh-at)")
                       ->require_subcommand(1);
    auto location = std::make_shared<std::string>();
    // The callback is set before the option because add_option returns the option, not the
    // subcommand, so the chain must end with it.
    source->add_subcommand("add", "adds a file or an http(s) address")
        ->callback([&context, kind, location] {
            SQLite::Database database = OpenCommandDatabase(context);
            AddSourceCommand(database, kind, *location, context.Texts(), std::cout);
        })
        ->add_option("LOCATION", *location, "file or http(s) address")
        ->required();
    source->add_subcommand("list", "shows them with their last import")->callback([&context, kind] {
        SQLite::Database database = OpenCommandDatabase(context);
        ListSourcesCommand(database, kind, context.Texts(), std::cout);
    });
    auto id = std::make_shared<int64_t>(0);
    source->add_subcommand("remove", "stops importing one")
        ->callback([&context, kind, id] {
            SQLite::Database database = OpenCommandDatabase(context);
            RemoveSourceCommand(database, kind, *id, context.Texts(), std::cout);
        })
        ->add_option("ID", *id, "source number, as source list shows it")
        ->required();
}

}  // namespace schedule
