// config: shows or sets the schedule's stored settings.
#include <algorithm>
#include <iostream>

#include "platform/CodePage.h"
#include "scheduler/commands/CommandLine.h"
#include "scheduler/commands/Commands.h"
#include "scheduler/usecases/Settings.h"

namespace schedule {

// Picks the case by the words. A program-line setting with a value stores its words as a program
// line. Otherwise, more than two words are refused, two set a value, one shows a value, and none
// lists every setting.
void ConfigCommand(SQLite::Database& database, const std::vector<std::string>& words, const Catalogue& texts,
                   std::ostream& out) {
    // True only when the first word names a setting of kind ProgramLine.
    const bool programLine = !words.empty() && std::any_of(SettingDefinitions().begin(), SettingDefinitions().end(),
                                                           [&](const SettingDefinition& definition) {
                                                               return definition.Name == words[0] &&
                                                                      definition.Kind == SettingKind::ProgramLine;
                                                           });
    if (programLine && words.size() >= 2) {
        // The program and its arguments as given, each kept apart: no shell reads them.
        auto program = words.begin() + 1;
        // One leading "--" is skipped: "on-recorded -- notify x" stores notify and x.
        if (*program == "--") ++program;
        WriteSetting(database, words[0], ProgramLineValue({program, words.end()}));
        // The stored value is read back, so the line shows what ProgramLineValue made of the
        // words.
        out << words[0] << " = " << ReadSetting(database, words[0]) << '\n';
        return;
    }
    // For example "config folder a b": only program-line settings take several words.
    if (words.size() > 2) throw CommandError({"command.config-words"});
    if (words.size() == 2) {
        SetSettings(database, {{words[0], words[1]}});
        // The value printed is read back after SetSettings, not taken from the typed word.
        out << words[0] << " = " << SettingValue(database, words[0]) << '\n';
        return;
    }
    if (words.size() == 1) {
        out << SettingValue(database, words[0]) << '\n';
        return;
    }
    // An empty value is shown as "" so that the columns still read.
    const auto shown = [](const SettingShown& setting) {
        return setting.Value.empty() ? std::string("\"\"") : setting.Value;
    };
    const std::vector<SettingShown> settings = ListSettings(database);
    // Name widths count bytes, value widths count UTF-8 characters, so values with accented
    // letters still line up. Names "pre" and "folder" give nameWidth 6, and "pre" is followed by 5
    // spaces.
    size_t nameWidth = 0, valueWidth = 0;
    for (const SettingShown& setting : settings) {
        nameWidth = std::max(nameWidth, setting.Definition.Name.size());
        valueWidth = std::max(valueWidth, platform::Utf8Length(shown(setting)));
    }
    for (const SettingShown& setting : settings) {
        const std::string value = shown(setting);
        // The meaning is rendered from the definition's MeaningCode with no arguments.
        out << setting.Definition.Name << std::string(nameWidth - setting.Definition.Name.size() + 2, ' ') << value
            << std::string(valueWidth - platform::Utf8Length(value) + 2, ' ')
            << texts.Render(Message{std::string(setting.Definition.MeaningCode), {}, {}}) << '\n';
    }
}

void AddConfigCommand(CLI::App& app, CommandContext& context) {
    auto words = std::make_shared<std::vector<std::string>>();
    auto* command = app.add_subcommand(
        "config", "shows the settings, or one, or sets one: config [NAME [VALUE]]; config on-recorded PROGRAM [ARGUMENTS...]");
    // Any number of words is taken, none included.
    command->add_option("NAME VALUE", *words, "a setting's name and its new value (a program and its arguments for on-recorded)")
        ->expected(0, -1);
    // Everything after the setting's name is its value, a program's options too: none is
    // passed up to the program's own options.
    command->positionals_at_end();
    command->prefix_command();
    command->fallthrough(false);
    command->callback([&context, words] {
        SQLite::Database database = OpenCommandDatabase(context);
        ConfigCommand(database, *words, context.Texts(), std::cout);
    });
}

}  // namespace schedule
