/*
 * Defines the fixed list of settings, each with a default text, a kind and an upper bound for
 * counted values, and reads and writes their text in the settings table. A value written is
 * checked against its kind by Acceptable, and Refusal words the error. WriteSettings stores a
 * batch inside one IMMEDIATE transaction only after every value in it passes. Reads use the
 * definition's default when no row exists. ReadNumberSetting parses by kind: plain digits, sizes
 * with a K/M/G/T suffix, or HH:MM as minutes. A program line is stored as a JSON array of texts.
 */
#include "scheduler/store/Settings.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#include <nlohmann/json.hpp>


#include "scheduler/readers/InputBytes.h"
#include "scheduler/store/FileNames.h"
#include "scheduler/store/ValueChecks.h"

namespace schedule {

namespace {

// Beyond these a value is a slip: no machine has more tuners, no fetch is worth a day.
constexpr int64_t kMostAtOnce = 64;
// 86400 seconds, the top allowed for fetch-timeout.
constexpr std::chrono::seconds kLongestFetch = std::chrono::hours(24);
// Ten years of past guide is more than anyone looks back on; what was recorded stays in the recordings.
constexpr int64_t kLongestGuidePastDays = 3650;
// A command after a recording that runs longer than a day is stuck.
constexpr std::chrono::seconds kLongestAfterRecording = std::chrono::hours(24);

// Names must be distinct, since Definition returns the first match. The array's order is the order
// SettingDefinitions hands out. Each default must pass its own kind's check, as ReadNumberSetting
// falls back on it.
constexpr std::array kDefinitions{
    SettingDefinition{"max-parallel", "2", SettingKind::PositiveNumber,
                      "setting.max-parallel", kMostAtOnce},
    SettingDefinition{"default-profile", "Copie TS", SettingKind::Text,
                      "setting.default-profile"},
    SettingDefinition{"default-pre", "0", SettingKind::Padding, "setting.default-pre"},
    SettingDefinition{"default-post", "0", SettingKind::Padding, "setting.default-post"},
    SettingDefinition{"folder", "", SettingKind::Folder,
                      "setting.folder"},
    SettingDefinition{"name-pattern", kDefaultNamePattern, SettingKind::NamePattern,
                      "setting.name-pattern"},
    SettingDefinition{"min-free-space", "1G", SettingKind::ByteSize,
                      "setting.min-free-space"},
    SettingDefinition{"guide-refresh-at", "04:00", SettingKind::TimeOfDay,
                      "setting.guide-refresh-at"},
    SettingDefinition{"fetch-timeout", "600", SettingKind::PositiveNumber,
                      "setting.fetch-timeout", kLongestFetch.count()},
    SettingDefinition{"fetch-max-size", "4G", SettingKind::ByteSize,
                      "setting.fetch-max-size"},
    SettingDefinition{"guide-past-days", "14", SettingKind::PositiveNumber,
                      "setting.guide-past-days", kLongestGuidePastDays},
    SettingDefinition{"max-transcodes", "2", SettingKind::PositiveNumber,
                      "setting.max-transcodes", kMostAtOnce},
    SettingDefinition{"on-recorded", "", SettingKind::ProgramLine, "setting.on-recorded", INT64_MAX, true},
    SettingDefinition{"on-recorded-max", "600", SettingKind::PositiveNumber, "setting.on-recorded-max",
                      kLongestAfterRecording.count()},
    SettingDefinition{"notify-url", "", SettingKind::WebAddress, "setting.notify-url"},
};

// An unknown name throws rather than reading as empty, so a misspelled name fails at every reader
// and writer.
const SettingDefinition& Definition(std::string_view name) {
    const auto found = std::find_if(kDefinitions.begin(), kDefinitions.end(),
                                     [name](const SettingDefinition& definition) { return definition.Name == name; });
    if (found == kDefinitions.end()) throw SettingError("no setting is named \"" + std::string(name) + "\"");
    return *found;
}

// The whole text must be consumed. "12a" stops at 'a' and is refused, as are "+5", "-5" (parsed,
// then refused as negative), an empty text and anything beyond int64_t.
std::optional<int64_t> Digits(std::string_view text) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

// The suffix's place in "KMGT" sets the shift: K gives 10, M 20, G 30, T 40. So "4G" gives 4 << 30
// = 4294967296. Lowercase "g" is no unit, so "4g" fails in Digits, and "G" alone leaves an empty
// text, which fails too.
std::optional<int64_t> ByteSize(std::string_view text) {
    int shift = 0;
    if (!text.empty()) {
        const std::string_view units = "KMGT";
        if (const size_t unit = units.find(text.back()); unit != std::string_view::npos) {
            shift = 10 * static_cast<int>(unit + 1);
            text.remove_suffix(1);
        }
    }
    const std::optional<int64_t> number = Digits(text);
    // Refusing numbers above INT64_MAX >> shift keeps the shift from overflowing.
    if (!number || *number > (INT64_MAX >> shift)) return std::nullopt;
    return *number << shift;
}

// "04:00" gives 240. "4:00" is refused for its length, and "24:00" or "12:60" for their range.
std::optional<int64_t> MinutesOfDay(std::string_view text) {
    if (text.size() != 5 || text[2] != ':') return std::nullopt;
    const std::optional<int64_t> hours = Digits(text.substr(0, 2)), minutes = Digits(text.substr(3, 2));
    if (!hours || !minutes || *hours > 23 || *minutes > 59) return std::nullopt;
    return *hours * 60 + *minutes;
}

// The value as a number for the number kinds; nothing when it is not one of its kind.
std::optional<int64_t> Number(const SettingDefinition& definition, std::string_view value) {
    // Text kinds give nothing, which ReadNumberSetting turns into an error.
    switch (definition.Kind) {
    case SettingKind::PositiveNumber: {
        const std::optional<int64_t> number = Digits(value);
        // For example, max-parallel "65" is refused because its top is 64.
        return number && *number > 0 && *number <= definition.Most ? number : std::nullopt;
    }
    case SettingKind::Padding: {
        const std::optional<int64_t> number = Digits(value);
        return number && *number <= kLongestPadding.count() ? number : std::nullopt;
    }
    case SettingKind::ByteSize: return ByteSize(value);
    case SettingKind::TimeOfDay: return MinutesOfDay(value);
    case SettingKind::Text:
    case SettingKind::NamePattern:
    case SettingKind::Folder:
    case SettingKind::ProgramLine:
    case SettingKind::WebAddress: break;
    }
    return std::nullopt;
}

std::string Refusal(const SettingDefinition& definition, std::string_view value) {
    const std::string start = std::string(definition.Name) + " \"" + std::string(value) + "\": ";
    switch (definition.Kind) {
    case SettingKind::PositiveNumber: return start + "not a whole number from 1 to " + std::to_string(definition.Most);
    case SettingKind::Padding:
        return start + "not a padding of 0 to " + std::to_string(kLongestPadding.count()) + " minutes (24 hours)";
    case SettingKind::NamePattern:
        // When NamePatternProblem finds nothing, the value was refused for a control character,
        // which the last line reports.
        if (const std::optional<std::string> problem = NamePatternProblem(value)) return start + *problem;
        break;
    case SettingKind::ByteSize: return start + "not a size (a number of bytes, or with K, M, G or T)";
    case SettingKind::TimeOfDay: return start + "not a time of day (HH:MM)";
    case SettingKind::Folder: return start + "not an absolute folder (or empty)";
    case SettingKind::ProgramLine: return start + "not a program and its arguments (a JSON array of texts)";
    case SettingKind::WebAddress: return start + "not an http:// or https:// address (or empty)";
    case SettingKind::Text: break;
    }
    return start + "holds a control character";
}

// The program and its arguments of a ProgramLine value: a JSON array of one or more
// texts without a NUL, the first not empty; nothing for anything else.
std::optional<std::vector<std::string>> ProgramWords(std::string_view value) {
    // With exceptions off, bad JSON yields a discarded value that is not an array and so is
    // refused. ["notify","-q"] is accepted, while "[]", [""] and ["a",3] are refused.
    const nlohmann::json parsed = nlohmann::json::parse(value, nullptr, false);
    if (!parsed.is_array() || parsed.empty()) return std::nullopt;
    std::vector<std::string> words;
    for (const nlohmann::json& word : parsed) {
        if (!word.is_string()) return std::nullopt;
        words.push_back(word.get<std::string>());
        if (words.back().find('\0') != std::string::npos) return std::nullopt;
    }
    if (words.front().empty()) return std::nullopt;
    return words;
}

bool Acceptable(const SettingDefinition& definition, std::string_view value) {
    // Casting to unsigned char lets UTF-8 bytes of 0x80 and above through, while bytes below 0x20
    // and DEL are refused. ProgramLine skips this check and relies on ProgramWords. An empty value
    // means no program for ProgramLine and "none" for Folder and WebAddress.
    const bool plainText = std::none_of(value.begin(), value.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
    switch (definition.Kind) {
    case SettingKind::Text: return plainText;
    case SettingKind::NamePattern: return plainText && !NamePatternProblem(value);
    case SettingKind::Folder: return plainText && (value.empty() || value.front() == '/');
    case SettingKind::ProgramLine: return value.empty() || ProgramWords(value).has_value();
    case SettingKind::WebAddress:
        return plainText && value.find(' ') == std::string_view::npos && (value.empty() || IsAddress(std::string(value)));
    default: return Number(definition, value).has_value();
    }
}

}  // namespace

std::span<const SettingDefinition> SettingDefinitions() { return kDefinitions; }

// Definition runs first, so an unknown name throws even if a row with that name exists.
std::string ReadSetting(SQLite::Database& database, std::string_view name) {
    const SettingDefinition& definition = Definition(name);
    SQLite::Statement query(database, "SELECT value FROM settings WHERE name = :name");
    query.bind(":name", std::string(name));
    if (!query.executeStep()) return std::string(definition.Default);
    return query.getColumn("value").getString();
}

// Example: a stored "abc" for max-parallel falls back to the default "2" and gives 2. A text kind
// fails both tries and throws.
int64_t ReadNumberSetting(SQLite::Database& database, std::string_view name) {
    const SettingDefinition& definition = Definition(name);
    const std::string value = ReadSetting(database, name);
    // A stored value was checked when it was written; a hand-edited one falls back to the default.
    if (const std::optional<int64_t> number = Number(definition, value)) return *number;
    if (const std::optional<int64_t> number = Number(definition, definition.Default)) return *number;
    throw SettingError(std::string(name) + " is not a number setting");
}

void WriteSetting(SQLite::Database& database, std::string_view name, std::string_view value) {
    WriteSettings(database, {{std::string(name), std::string(value)}});
}

// Every value is checked before the transaction begins, so one bad value leaves nothing written. A
// name given twice ends with its last value, since rows are written in order.
void WriteSettings(SQLite::Database& database, const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [name, value] : values)
        if (const SettingDefinition& definition = Definition(name); !Acceptable(definition, value))
            throw SettingError(Refusal(definition, value));
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement store(database, "INSERT INTO settings(name, value) VALUES(:name, :value) "
                                      "ON CONFLICT(name) DO UPDATE SET value = excluded.value");
    for (const auto& [name, value] : values) {
        store.reset();
        store.bind(":name", name);
        store.bind(":value", value);
        store.exec();
    }
    transaction.commit();
}

std::vector<std::string> ReadProgramSetting(SQLite::Database& database, std::string_view name) {
    if (Definition(name).Kind != SettingKind::ProgramLine) throw SettingError(std::string(name) + " is no program setting");
    // An empty or unreadable stored value gives an empty list.
    return ProgramWords(ReadSetting(database, name)).value_or(std::vector<std::string>{});
}

std::string ProgramLineValue(const std::vector<std::string>& words) {
    // No words, or one empty word, become "", which Acceptable treats as no program.
    if (words.empty() || (words.size() == 1 && words.front().empty())) return "";
    return nlohmann::json(words).dump();
}

std::string RecordingsFolder(SQLite::Database& database, const EnvironmentLookup& environment) {
    const std::string folder = ReadSetting(database, "folder");
    // An empty folder setting falls back to DefaultVideosFolder, looked up through the given
    // environment.
    return folder.empty() ? DefaultVideosFolder(environment) : folder;
}

}  // namespace schedule
