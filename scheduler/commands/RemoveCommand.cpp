// remove: a recording, or with --every its whole series, off the schedule.
#include <iostream>

#include "scheduler/commands/CommandLine.h"
#include "scheduler/commands/Commands.h"
#include "scheduler/usecases/Recordings.h"

namespace schedule {

void RemoveCommand(SQLite::Database& database, int64_t id, bool series, std::ostream& out) {
    const Removal removal = RemoveFromSchedule(database, id, series);
    out << "removed #" << id << ": " << removal.Removed.ChannelName << " - " << removal.Removed.Title << '\n';
    if (series) out << "and every airing of \"" << removal.Removed.Title << "\" still to come\n";
    if (removal.RecorderEnding)
        out << "its recorder" << (removal.Removed.Process ? " (pid " + std::to_string(removal.Removed.Process->Pid) + ")" : "")
            << " was asked to stop\n";
    if (removal.FileStays)
        out << "its file stays: " << removal.Removed.File << '\n';
    else
        out << "it has no file\n";
}

void AddRemoveCommand(CLI::App& app, CommandContext& context) {
    struct Asked {
        int64_t Id = 0;
        bool Series = false;
    };
    auto asked = std::make_shared<Asked>();
    auto* remove = app.add_subcommand("remove", "takes a recording off the schedule, stopping it if it runs");
    remove->add_option("ID", asked->Id, "recording number, as list shows it")->required();
    remove->add_flag("--every", asked->Series, "also every airing to come of the title it was added for");
    remove->callback([&context, asked] {
        SQLite::Database database = OpenCommandDatabase(context);
        RemoveCommand(database, asked->Id, asked->Series, std::cout);
    });
}

}  // namespace schedule
