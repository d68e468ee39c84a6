// The schedule's stored settings: what a command or the page uses when a request names
// nothing else. They live in the database, so that every command and the runner agree.
#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scheduler/store/UserFolders.h"

namespace schedule {

// A value a setting refuses, or a name that is no setting; the message says why.
struct SettingError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class SettingKind {
    PositiveNumber,     // 1, 2, ... up to the definition's Most
    Padding,            // minutes, 0 to 24 hours (ValueChecks.h)
    Text,               // one line, no control character
    NamePattern,        // Text that names a file inside the folder (FileNames.h)
    Folder,             // empty, or an absolute path
    TimeOfDay,          // HH:MM
    ByteSize,           // 1073741824, 512M, 1G (powers of 1024)
    ProgramLine,        // a program and its arguments, kept as a JSON array of texts; empty: none
    WebAddress,         // empty, or an http:// or https:// address
};

struct SettingDefinition {
    std::string_view Name, Default;
    SettingKind Kind;
    std::string_view MeaningCode;  // of its meaning's message
    int64_t Most = INT64_MAX;  // of a PositiveNumber
    // Set only by the owner's own account (config), never through the page: a program the
    // runner starts as its owner must not be chosen by whoever holds the page's password.
    bool OwnerOnly = false;
};

// Every setting, in the order `config` lists them.
std::span<const SettingDefinition> SettingDefinitions();

// The stored value, else the default. Raises SettingError for an unknown name.
std::string ReadSetting(SQLite::Database& database, std::string_view name);
// A number setting's value (a size in bytes, a time of day in minutes after midnight).
int64_t ReadNumberSetting(SQLite::Database& database, std::string_view name);

// A ProgramLine setting's program and arguments; empty when none is set.
std::vector<std::string> ReadProgramSetting(SQLite::Database& database, std::string_view name);
// The stored form of a program and its arguments; no word, or one empty word, clears it.
std::string ProgramLineValue(const std::vector<std::string>& words);

// Where recordings go unless one names its folder: the folder setting, else the
// person's videos folder.
std::string RecordingsFolder(SQLite::Database& database, const EnvironmentLookup& environment);

// Checks and stores a value, in a transaction of its own. Raises SettingError.
void WriteSetting(SQLite::Database& database, std::string_view name, std::string_view value);
// Checks every value first, then stores them all in one transaction: nothing is stored when
// one is refused. Raises SettingError for the first refused.
void WriteSettings(SQLite::Database& database, const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace schedule
