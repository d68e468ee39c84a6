// guide source and channels source: add, list, remove; the failures list shows.
#include <iostream>

#include "scheduler/commands/CommandLine.h"
#include "scheduler/commands/Commands.h"
#include "scheduler/runner/SourceRefresh.h"
#include "scheduler/usecases/Sources.h"

namespace schedule {

namespace {

std::string Described(const Source& source) {
    std::string text = "#" + std::to_string(source.Id) + "  " + source.Location;
    if (!source.LastAttempt) return text + "\n    not imported yet";
    if (source.LastError.empty()) return text + "\n    imported " + FormatLocalMinutes(*source.LastAttempt);
    text += "\n    failed " + FormatLocalMinutes(*source.LastAttempt) + ": " + source.LastError;
    if (source.LastSuccess) text += "\n    last imported " + FormatLocalMinutes(*source.LastSuccess);
    return text;
}

}  // namespace

void AddSourceCommand(SQLite::Database& database, const std::string& kind, const std::string& location, std::ostream& out) {
    const SourceKept kept = AddDailySource(database, kind, location);
    out << kind << " source #" << kept.Id << ": " << kept.Location << "\n    imported by the runner now, then every day at "
        << kept.RefreshAt << " (config guide-refresh-at)\n";
}

void ListSourcesCommand(SQLite::Database& database, const std::string& kind, std::ostream& out) {
    const std::vector<Source> sources = ListDailySources(database, kind);
    if (sources.empty()) out << "no " << kind << " source\n";
    for (const Source& source : sources) out << Described(source) << '\n';
    if (const std::optional<TimePoint> next = NextSourceRefresh(database, Now()); next && !sources.empty())
        out << "next refresh: " << FormatLocalMinutes(*next) << '\n';
}

void RemoveSourceCommand(SQLite::Database& database, const std::string& kind, int64_t id, std::ostream& out) {
    RemoveDailySource(database, kind, id);
    out << "removed " << kind << " source #" << id << "; what it imported stays\n";
}

void ReportFailedSources(SQLite::Database& database, std::ostream& out) {
    for (const Source& source : ListDailySources(database, {}))
        if (!source.LastError.empty())
            out << "! " << source.Kind << " source #" << source.Id << " failed " << FormatLocalMinutes(*source.LastAttempt)
                << ": " << source.LastError << '\n';
}

void AddSourceCommands(CLI::App& parent, const std::string& kind, const std::string& what, CommandContext& context) {
    auto* source = parent.add_subcommand("source", what + " imported again each day (config guide-refresh-at)")
                       ->require_subcommand(1);
    auto location = std::make_shared<std::string>();
    source->add_subcommand("add", "adds a file or an http(s) address")
        ->callback([&context, kind, location] {
            SQLite::Database database = OpenCommandDatabase(context);
            AddSourceCommand(database, kind, *location, std::cout);
        })
        ->add_option("LOCATION", *location, "file or http(s) address")
        ->required();
    source->add_subcommand("list", "shows them with their last import")->callback([&context, kind] {
        SQLite::Database database = OpenCommandDatabase(context);
        ListSourcesCommand(database, kind, std::cout);
    });
    auto id = std::make_shared<int64_t>(0);
    source->add_subcommand("remove", "stops importing one")
        ->callback([&context, kind, id] {
            SQLite::Database database = OpenCommandDatabase(context);
            RemoveSourceCommand(database, kind, *id, std::cout);
        })
        ->add_option("ID", *id, "source number, as source list shows it")
        ->required();
}

}  // namespace schedule
