/*
 * Two helpers every command shares: opening the schedule database named in the context, and
 * choosing the recorder program.
 */
#include "scheduler/commands/CommandLine.h"

#include "platform/Files.h"
#include "scheduler/planning/RecorderCommand.h"
#include "scheduler/store/ScheduleDatabase.h"

namespace schedule {

SQLite::Database OpenCommandDatabase(const CommandContext& context) { return OpenScheduleDatabase(context.DatabasePath); }

std::string RecorderToStart(const CommandContext& context, const std::string& named) {
    const char* fromEnvironment = context.Environment("VELMORA_RECORDER");
    // A name given wins, then the environment; an empty string leaves the choice to
    // RecorderProgram beside the program's folder.
    return RecorderProgram(!named.empty() ? named : fromEnvironment ? fromEnvironment : "", platform::ProgramFolder());
}

}  // namespace schedule
