// stop: a running recording ended now and kept, by the runner, which alone ends its recorders.
#include <iostream>

#include "scheduler/commands/CommandLine.h"
#include "scheduler/commands/Commands.h"
#include "scheduler/usecases/Recordings.h"

namespace schedule {

// StopRecordingNow does the stopping. The reply names the ID that was asked for, with the channel,
// title and file taken from the recording it returned.
void StopCommand(SQLite::Database& database, int64_t id, const Catalogue& texts, std::ostream& out) {
    const Recording stopping = StopRecordingNow(database, id);
    out << texts.Render({"command.stopping",
                         {{"id", std::to_string(id)},
                          {"channel", stopping.ChannelName},
                          {"title", stopping.Title},
                          {"file", stopping.File}}})
        << '\n';
}

void AddStopCommand(CLI::App& app, CommandContext& context) {
    auto id = std::make_shared<int64_t>(0);
    // As with source add and remove, the callback comes before add_option, since add_option
    // returns the option and must end the chain.
    app.add_subcommand("stop", "ends a running recording now and keeps it, with its file")
        ->callback([&context, id] {
            SQLite::Database database = OpenCommandDatabase(context);
            StopCommand(database, *id, context.Texts(), std::cout);
        })
        ->add_option("ID", *id, "recording number, as list shows it")
        ->required();
}

}  // namespace schedule
