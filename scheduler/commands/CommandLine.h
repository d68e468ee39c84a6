// The command line of velmora-schedule: each command adds itself and its options to the
// program's CLI11 app, and runs from its callback once the whole line has been read.
#pragma once

#include <CLI/CLI.hpp>
#include <SQLiteCpp/Database.h>

#include <string>

#include "scheduler/messages/Language.h"
#include "scheduler/store/UserFolders.h"

namespace schedule {

// What every command gets: the database asked for (--db, read before any command runs),
// the environment, the status the program ends with, and the catalogues with the
// language the person reads (from the environment).
struct CommandContext {
    std::string DatabasePath;
    EnvironmentLookup Environment;
    int ExitStatus;
    const Catalogues& AllTexts;
    Language Speaks;

    const Catalogue& Texts() const { return AllTexts.Of(Speaks); }
};

SQLite::Database OpenCommandDatabase(const CommandContext& context);
// The recorder the runner starts: the one named, else $VELMORA_RECORDER, else the usual places.
std::string RecorderToStart(const CommandContext& context, const std::string& named);

void AddChannelsCommands(CLI::App& app, CommandContext& context);
void AddGuideCommands(CLI::App& app, CommandContext& context);
// channels source ... and guide source ...: what the runner imports again each day.
void AddSourceCommands(CLI::App& parent, const std::string& kind, const std::string& what, CommandContext& context);
void AddAddCommand(CLI::App& app, CommandContext& context);
void AddPriorityCommand(CLI::App& app, CommandContext& context);
void AddListCommand(CLI::App& app, CommandContext& context);
void AddRemoveCommand(CLI::App& app, CommandContext& context);
void AddStopCommand(CLI::App& app, CommandContext& context);
void AddConfigCommand(CLI::App& app, CommandContext& context);
void AddRunCommands(CLI::App& app, CommandContext& context);
void AddPasswordCommand(CLI::App& app, CommandContext& context);
void AddSearchCommand(CLI::App& app, CommandContext& context);
// delete, history, forget and keep.
void AddHistoryCommands(CLI::App& app, CommandContext& context);

}  // namespace schedule
