/*
 * Wraps the settings store for each face, turning its SettingError into a Refusal that carries the
 * store's text verbatim: NotFound when reading a name, Invalid when writing values. ListSettings
 * reads each defined setting in the order SettingDefinitions gives.
 */
#include "scheduler/usecases/Settings.h"

#include "scheduler/usecases/Refusal.h"

namespace schedule {

std::vector<SettingShown> ListSettings(SQLite::Database& database) {
    std::vector<SettingShown> settings;
    for (const SettingDefinition& definition : SettingDefinitions())
        settings.push_back({definition, ReadSetting(database, definition.Name)});
    return settings;
}

std::string SettingValue(SQLite::Database& database, const std::string& name) {
    try {
        return ReadSetting(database, name);
    } catch (const SettingError& error) {
        throw Refusal(RefusalKind::NotFound, Verbatim(error.what()));
    }
}

void SetSettings(SQLite::Database& database, const std::vector<std::pair<std::string, std::string>>& values) {
    try {
        WriteSettings(database, values);
    } catch (const SettingError& error) {
        throw Refusal(RefusalKind::Invalid, Verbatim(error.what()));
    }
}

}  // namespace schedule
