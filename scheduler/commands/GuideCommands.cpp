// guide import, guide source.
#include <iostream>

#include "scheduler/runner/SourceRefresh.h"
#include "scheduler/store/SourceStore.h"
#include "scheduler/commands/CommandLine.h"
#include "scheduler/commands/Commands.h"
#include "scheduler/texts/ImportText.h"
#include "scheduler/usecases/Imports.h"

namespace schedule {

// Like the channel import, except that ImportGuideFile also receives the current time.
void ImportGuideCommand(SQLite::Database& database, const std::string& location, const Catalogue& texts,
                        std::ostream& out, const FetchLimits& limits) {
    const ImportInput input{location, {}};
    out << ImportText(ImportGuideFile(database, input, limits, Now()), input.Name(), texts);
}

void AddGuideCommands(CLI::App& app, CommandContext& context) {
    // Zero or one subcommand is accepted; "guide" alone runs nothing.
    auto* guide = app.add_subcommand("guide", "the TV guide")->require_subcommand(0, 1);
    auto file = std::make_shared<std::string>();
    guide->add_subcommand("import", "imports an XMLTV guide")
        ->callback([&context, file] {
            SQLite::Database database = OpenCommandDatabase(context);
            ImportGuideCommand(database, *file, context.Texts(), std::cout, StoredFetchLimits(database));
        })
        ->add_option("FILE", *file, "XMLTV guide, plain or gzip: a file, - or an http(s) address")
        ->required();
    // Adds "guide source" for the guides imported again each day.
    AddSourceCommands(*guide, source_kind::Guide, "guides", context);
}

}  // namespace schedule
