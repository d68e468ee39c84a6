// config: shows or sets the schedule's stored settings.
#include <algorithm>
#include <iostream>

#include "platform/CodePage.h"
#include "scheduler/commands/CommandLine.h"
#include "scheduler/commands/Commands.h"
#include "scheduler/store/Settings.h"

namespace schedule {

void ConfigCommand(SQLite::Database& database, const std::vector<std::string>& words, const Catalogue& texts,
                   std::ostream& out) {
    if (words.size() > 2) throw CommandError({"command.config-words"});
    if (words.size() == 2) {
        WriteSetting(database, words[0], words[1]);
        out << words[0] << " = " << ReadSetting(database, words[0]) << '\n';
        return;
    }
    if (words.size() == 1) {
        out << ReadSetting(database, words[0]) << '\n';
        return;
    }
    // An empty value is shown as "" so that the columns still read.
    auto shown = [&database](const SettingDefinition& definition) {
        const std::string value = ReadSetting(database, definition.Name);
        return value.empty() ? std::string("\"\"") : value;
    };
    size_t nameWidth = 0, valueWidth = 0;
    for (const SettingDefinition& definition : SettingDefinitions()) {
        nameWidth = std::max(nameWidth, definition.Name.size());
        valueWidth = std::max(valueWidth, platform::Utf8Length(shown(definition)));
    }
    for (const SettingDefinition& definition : SettingDefinitions()) {
        const std::string value = shown(definition);
        out << definition.Name << std::string(nameWidth - definition.Name.size() + 2, ' ') << value
            << std::string(valueWidth - platform::Utf8Length(value) + 2, ' ')
            << texts.Render(Message{std::string(definition.MeaningCode), {}, {}}) << '\n';
    }
}

void AddConfigCommand(CLI::App& app, CommandContext& context) {
    auto words = std::make_shared<std::vector<std::string>>();
    auto* command = app.add_subcommand("config", "shows the settings, or one, or sets one: config [NAME [VALUE]]");
    command->add_option("NAME VALUE", *words, "a setting's name and its new value")->expected(0, 2);
    command->callback([&context, words] {
        SQLite::Database database = OpenCommandDatabase(context);
        ConfigCommand(database, *words, context.Texts(), std::cout);
    });
}

}  // namespace schedule
