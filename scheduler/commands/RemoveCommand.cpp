// remove: a recording, or with --every its whole series, off the schedule.
#include <iostream>

#include "scheduler/commands/CommandLine.h"
#include "scheduler/commands/Commands.h"
#include "scheduler/usecases/Recordings.h"

namespace schedule {

// RemoveFromSchedule does the removal, and this function only reports it. The removed line always
// comes first. The series line follows only when series is true, then the recorder line only when
// one is ending, and the file line always comes last.
void RemoveCommand(SQLite::Database& database, int64_t id, bool series, const Catalogue& texts, std::ostream& out) {
    const Removal removal = RemoveFromSchedule(database, id, series);
    const Recording& removed = removal.Removed;
    out << texts.Render({"command.removed",
                         {{"id", std::to_string(id)}, {"channel", removed.ChannelName}, {"title", removed.Title}}})
        << '\n';
    if (series) out << texts.Render({"command.removed-series", {{"title", removed.Title}}}) << '\n';
    // The PID is shown when the removed recording holds a process; without one, a message with no
    // PID is shown instead.
    if (removal.RecorderEnding)
        out << (removed.Process
                    ? texts.Render({"command.recorder-asked-to-stop", {{"pid", std::to_string(removed.Process->Pid)}}})
                    : texts.Render({"command.recorder-without-pid-asked-to-stop"}))
            << '\n';
    // FileStays chooses between naming the file that was kept and saying that no file was made.
    out << (removal.FileStays ? texts.Render({"command.file-stays", {{"file", removed.File}}})
                              : texts.Render({"command.no-file-made"}))
        << '\n';
}

void AddRemoveCommand(CLI::App& app, CommandContext& context) {
    struct Asked {
        int64_t Id = 0;
        bool Series = false;
    };
    // Shared so the ID and flag storage outlive this function. The ID starts at 0, but the option
    // is required.
    auto asked = std::make_shared<Asked>();
    auto* remove = app.add_subcommand("remove", "takes a recording off the schedule, stopping it if it runs");
    remove->add_option("ID", asked->Id, "recording number, as list shows it")->required();
    remove->add_flag("--every", asked->Series, "also every airing to come of the title it was added for");
    remove->callback([&context, asked] {
        SQLite::Database database = OpenCommandDatabase(context);
        RemoveCommand(database, asked->Id, asked->Series, context.Texts(), std::cout);
    });
}

}  // namespace schedule
