/*
 * Checks the named settings kept in the settings table. Reads fall back to defaults for unset
 * names. WriteSetting checks each value against its setting's kind and bounds, and throws
 * SettingError without writing when the value is refused. ConfigCommand lists, prints or sets
 * settings for the command line, with each meaning in the chosen language. Values written on one
 * connection are read on another.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "BuiltTexts.h"
#include "scheduler/commands/Commands.h"
#include "scheduler/store/ScheduleDatabase.h"
#include "scheduler/store/Settings.h"
#include "tests/unit/TemporaryFolder.h"

using namespace schedule;

namespace {

class Settings : public testing::Test {
protected:
    TemporaryFolder folder;
    SQLite::Database database = OpenScheduleDatabase(folder / "schedule.db");
};

TEST_F(Settings, UnsetSettingsHaveTheirDefaults) {
    EXPECT_EQ(ReadNumberSetting(database, "max-parallel"), 2);
    EXPECT_EQ(ReadSetting(database, "default-profile"), "Copie TS");
    // The free-space default is 1 << 30 bytes, 1 GiB.
    EXPECT_EQ(ReadNumberSetting(database, "min-free-space"), int64_t{1} << 30);
    // The refresh time is held as minutes after midnight: 4 * 60 is 04:00.
    EXPECT_EQ(ReadNumberSetting(database, "guide-refresh-at"), 4 * 60);
}

TEST_F(Settings, AWrittenValueOutlivesTheConnection) {
    WriteSetting(database, "max-parallel", "1");
    // Text with non-ASCII letters is kept as it was written.
    WriteSetting(database, "default-profile", "Télé Ça Va");
    SQLite::Database again = OpenScheduleDatabase(folder / "schedule.db");
    EXPECT_EQ(ReadNumberSetting(again, "max-parallel"), 1);
    EXPECT_EQ(ReadSetting(again, "default-profile"), "Télé Ça Va");
}

TEST_F(Settings, ValuesOfTheWrongKindAreRefusedAndChangeNothing) {
    struct Case {
        const char *name, *value;
    };
    // Among the refused values: hours with a single digit, 24:00, a relative folder, a line break,
    // a parallel count of 0 or 65, more than 1440 minutes, a timeout past 86400, past days of 0 or
    // over 3650, and name patterns that climb with "..", start at the root, hold an empty part or
    // a control character.
    for (const Case& bad : std::initializer_list<Case>{{"max-parallel", "0"},
                                                       {"max-parallel", "-1"},
                                                       {"max-parallel", "2x"},
                                                       {"max-parallel", "99999999999999999999"},
                                                       {"default-pre", ""},
                                                       {"min-free-space", "1Q"},
                                                       {"min-free-space", "99999999999T"},
                                                       {"guide-refresh-at", "24:00"},
                                                       {"guide-refresh-at", "4:00"},
                                                       {"folder", "Videos"},
                                                       {"default-profile", "a\nb"},
                                                       // Values after which every add would fail or lose a recording.
                                                       {"default-post", "99999999999"},
                                                       {"default-pre", "1441"},
                                                       {"max-parallel", "65"},
                                                       {"fetch-timeout", "86401"},
                                                       {"guide-past-days", "0"},
                                                       {"guide-past-days", "3651"},
                                                       {"name-pattern", "../%title%"},
                                                       {"name-pattern", "/srv/%title%"},
                                                       {"name-pattern", "a//%title%"},
                                                       {"name-pattern", "%title%\x1B"}}) {
        EXPECT_THROW(WriteSetting(database, bad.name, bad.value), SettingError) << bad.name << " " << bad.value;
        // The table stays empty after each refusal, so a refused value writes nothing.
        EXPECT_EQ(database.execAndGet("SELECT count(*) FROM settings").getInt(), 0) << bad.name << " " << bad.value;
    }
    // An unknown name is refused both when it is written and when it is read.
    EXPECT_THROW(WriteSetting(database, "tuners", "2"), SettingError);
    EXPECT_THROW(ReadSetting(database, "tuners"), SettingError);
}

TEST_F(Settings, TheLargestSaneValuesAreTaken) {
    for (const auto& [name, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"default-post", "1440"}, {"default-pre", "0"}, {"max-parallel", "64"}, {"fetch-timeout", "86400"},
             {"guide-past-days", "3650"}, {"name-pattern", "%channel%/%Y/%title%"}}) {
        WriteSetting(database, name, value);
        // Each value at the edge of its range is taken and read back as the same text.
        EXPECT_EQ(ReadSetting(database, name), value);
    }
}

TEST_F(Settings, SizesAreReadInPowersOf1024) {
    for (const auto& [text, bytes] : std::initializer_list<std::pair<const char*, int64_t>>{
             {"0", 0}, {"4096", 4096}, {"512K", 512 << 10}, {"300M", int64_t{300} << 20}, {"2T", int64_t{2} << 40}}) {
        WriteSetting(database, "min-free-space", text);
        EXPECT_EQ(ReadNumberSetting(database, "min-free-space"), bytes) << text;
    }
}

TEST_F(Settings, AnEmptyFolderMeansTheDefaultAndIsAccepted) {
    WriteSetting(database, "folder", "/srv/tv");
    WriteSetting(database, "folder", "");
    // An empty folder is stored as empty, not turned into a default path.
    EXPECT_EQ(ReadSetting(database, "folder"), "");
}

TEST_F(Settings, ConfigListsEverySettingAndSetsOne) {
    std::ostringstream set, one, all;
    // Two arguments set a value and echo "name = value". One argument prints the value alone. None
    // lists every setting. Three arguments are refused with a CommandError.
    ConfigCommand(database, {"max-parallel", "3"}, EnglishTexts(), set);
    EXPECT_EQ(set.str(), "max-parallel = 3\n");
    ConfigCommand(database, {"max-parallel"}, EnglishTexts(), one);
    EXPECT_EQ(one.str(), "3\n");
    ConfigCommand(database, {}, EnglishTexts(), all);
    for (const SettingDefinition& definition : SettingDefinitions())
        EXPECT_NE(all.str().find(std::string(definition.Name) + "  "), std::string::npos) << definition.Name;
    // In the list each name is padded to a column before its value, and an empty value is shown as
    // "".
    EXPECT_NE(all.str().find("max-parallel      3 "), std::string::npos) << all.str();
    EXPECT_NE(all.str().find("folder            \"\" "), std::string::npos) << all.str();
    EXPECT_THROW(ConfigCommand(database, {"a", "b", "c"}, EnglishTexts(), all), CommandError);
}

// Each setting's meaning is a message with a text in both languages.
TEST_F(Settings, ConfigTellsEachMeaningInThePersonsLanguage) {
    std::ostringstream english, french;
    ConfigCommand(database, {}, EnglishTexts(), english);
    ConfigCommand(database, {}, BuiltTexts(Language::French), french);
    EXPECT_NE(english.str().find("  minutes recorded before the start\n"), std::string::npos) << english.str();
    EXPECT_NE(french.str().find("  minutes enregistr\u00e9es avant le d\u00e9but\n"), std::string::npos) << french.str();
    for (const SettingDefinition& definition : SettingDefinitions())
        for (const Language language : {Language::English, Language::French})
            EXPECT_EQ(BuiltTexts(language).Texts().count(std::string(definition.MeaningCode)), 1u)
                << definition.Name << " has no meaning in " << LanguageTag(language);
}

}  // namespace
