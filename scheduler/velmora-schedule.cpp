// velmora-schedule: keeps the channels, the guide and the recordings of the Linux
// recorder, and starts velmora-recorder for each recording when its time comes.
#include <CLI/CLI.hpp>
#include <SQLiteCpp/Exception.h>

#include <cstdlib>
#include <iostream>
#include <optional>

#include "ProductVersion.h"
#include "platform/Files.h"
#include "scheduler/messages/Language.h"
#include "scheduler/store/ScheduleDatabase.h"
#include "scheduler/commands/CommandLine.h"
#include "scheduler/texts/ErrorText.h"

namespace {

const char* Environment(const char* name) { return std::getenv(name); }

// A command of the program, or of a command that has commands of its own, must be given:
// checked once the line is read, so that a word that is none is named as not understood.
void RequireACommand(CLI::App& app, bool isProgram) {
    const std::vector<CLI::App*> given = app.get_subcommands();
    const bool hasCommands = !app.get_subcommands([](CLI::App*) { return true; }).empty();
    if (hasCommands && given.empty())
        throw CLI::RequiredError(isProgram ? "A command (velmora-schedule --help lists them)"
                                           : "A command of " + app.get_name());
    for (CLI::App* command : given) RequireACommand(*command, false);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Records TV broadcasts with velmora-recorder, from a channel list and a TV guide."};
    app.require_subcommand(0, 1);
    // Options of the program (--db) are taken after a command's name as well.
    app.fallthrough();
    std::optional<schedule::Catalogues> catalogues;
    try {
        catalogues.emplace(schedule::DefaultLocaleFolder(platform::ProgramFolder()));
    } catch (const std::exception& error) {
        std::cerr << "velmora-schedule: " << error.what() << '\n';
        return 1;
    }
    schedule::CommandContext context{schedule::DefaultDatabasePath(Environment), Environment, 0, *catalogues,
                                     schedule::LanguageOfEnvironment(Environment)};
    app.add_option("--db", context.DatabasePath, "schedule database")->capture_default_str();
    app.set_version_flag("--version", "velmora-schedule " VELMORA_PRODUCT_VERSION_TEXT, "shows the version");
    for (auto addCommands : {schedule::AddChannelsCommands, schedule::AddGuideCommands, schedule::AddAddCommand,
                             schedule::AddListCommand, schedule::AddPriorityCommand, schedule::AddRemoveCommand,
                             schedule::AddStopCommand, schedule::AddConfigCommand, schedule::AddRunCommands,
                             schedule::AddPasswordCommand, schedule::AddSearchCommand, schedule::AddHistoryCommands})
        addCommands(app, context);

    // The commands run from their callbacks, as the last step of parsing.
    app.parse_complete_callback([&app] { RequireACommand(app, true); });
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error) == 0 ? 0 : 2;
    } catch (const SQLite::Exception& error) {
        std::cerr << "velmora-schedule: "
                  << (schedule::IsDamage(error) ? schedule::DamageMessage(context.DatabasePath, error) : error.what())
                  << '\n';
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "velmora-schedule: " << schedule::ErrorText(error, context.Texts()) << '\n';
        return 1;
    }
    return context.ExitStatus;
}
