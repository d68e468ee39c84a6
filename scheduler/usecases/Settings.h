// The schedule's stored settings, for every face: `config` and the page.
#pragma once

#include <SQLiteCpp/Database.h>

#include <string>
#include <utility>
#include <vector>

#include "scheduler/store/Settings.h"

namespace schedule {

struct SettingShown {
    const SettingDefinition& Definition;
    std::string Value;  // the stored value, else the default
};
// Every setting, in the order `config` lists them.
std::vector<SettingShown> ListSettings(SQLite::Database& database);

// Raises Refusal (NotFound) for a name that is no setting.
std::string SettingValue(SQLite::Database& database, const std::string& name);

// Every value checked first, then all stored at once: nothing is stored when one is
// refused. Raises Refusal (Invalid) saying which value and why.
void SetSettings(SQLite::Database& database, const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace schedule
