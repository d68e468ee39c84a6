// Messages are codes with values, shown through the English or the French catalogue.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "BuiltTexts.h"
#include "scheduler/messages/Language.h"
#include "scheduler/messages/Message.h"
#include "scheduler/store/RecordingState.h"
#include "scheduler/store/SourceStore.h"

namespace schedule {
namespace {


// Collects the names written between braces, so "{recorded} of {window}" gives {"recorded",
// "window"}. A name must be letters and dashes, so "{}" or "{a1}" is not counted, and a name
// written twice counts once.
std::set<std::string> Placeholders(const std::string& text) {
    std::set<std::string> names;
    const std::regex placeholder(R"(\{([A-Za-z-]+)\})");
    for (auto match = std::sregex_iterator(text.begin(), text.end(), placeholder); match != std::sregex_iterator();
         ++match)
        names.insert((*match)[1]);
    return names;
}

// Reads the whole file into a string; a file that cannot be opened gives an empty string and so
// adds no codes.
std::string TextOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The codes written in the scheduler's sources: every string of a family the catalogues
// know ("reason.disk-full" for the family "reason"), wherever it is written.
std::set<std::string> CodesInTheSources(const std::set<std::string>& families) {
    std::set<std::string> codes;
    // Group 1 is the family before the first dot and group 2 the rest. A literal such as "a.ts"
    // also matches, but the family check below drops it.
    const std::regex literal(R"re("([a-z]+)\.([a-z][a-z0-9.-]*)")re");
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::filesystem::path(VELMORA_SOURCE_DIR) / "scheduler")) {
        // Only C++ sources and headers are searched.
        if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
        const std::string text = TextOf(entry.path());
        for (auto match = std::sregex_iterator(text.begin(), text.end(), literal); match != std::sregex_iterator();
             ++match)
            if (families.count((*match)[1]) > 0) codes.insert((*match)[1].str() + "." + (*match)[2].str());
    }
    return codes;
}

// The codes of the texts the page uses: T.key and T.group.key in its scripts, data-text and
// data-placeholder in its markup, and for the groups it indexes by a value (T.states[state])
// a text for each value.
std::set<std::string> CodesOfThePage() {
    std::set<std::string> codes;
    // Group 1 is one or two dotted words after "T.". Group 2 is a "[" right after them, which
    // marks a group indexed by a value.
    const std::regex scriptUse(R"(\bT\.([A-Za-z]+(?:\.[A-Za-z]+)?)(\[)?)");
    const std::regex markupUse(R"re(data-(?:text|placeholder)="([A-Za-z.]+)")re");
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(VELMORA_SOURCE_DIR) / "web")) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".js" && extension != ".html") continue;
        const std::string text = TextOf(entry.path());
        // An indexed use such as T.states[state] names a group, not a text. It is skipped in the
        // loop, and its texts are added after the loop.
        const std::regex& use = extension == ".js" ? scriptUse : markupUse;
        for (auto match = std::sregex_iterator(text.begin(), text.end(), use); match != std::sregex_iterator(); ++match)
            if (match->size() < 3 || !(*match)[2].matched) codes.insert("page." + (*match)[1].str());
    }
    // Adds a text for each value of the indexed groups: every recording state and both source
    // kinds.
    for (const RecordingState state : AllStates()) codes.insert("page.states." + std::string(StateName(state)));
    for (const char* kind : {source_kind::Channels, source_kind::Guide}) codes.insert("page.kinds." + std::string(kind));
    return codes;
}

// Gathers the codes of both catalogues, of the sources and of the page. Each must then have a
// non-empty text in both languages, and both texts must name the same placeholders.
TEST(Messages, EveryCodeHasAnEnglishAndAFrenchTextNamingTheSameValues) {
    const auto& english = BuiltTexts(Language::English).Texts();
    const auto& french = BuiltTexts(Language::French).Texts();
    std::set<std::string> codes, families;
    for (const auto& texts : {english, french})
        for (const auto& [code, text] : texts) {
            codes.insert(code);
            // The family is the part before the first dot; for a code with no dot, find gives npos
            // and substr keeps the whole code.
            families.insert(code.substr(0, code.find('.')));
        }
    const std::set<std::string> written = CodesInTheSources(families);
    // The lower bounds catch a pattern or source path that finds nothing, which would otherwise
    // let the loop below pass with nothing to check.
    EXPECT_GT(written.size(), 20u) << "the sources' codes were not found";
    codes.insert(written.begin(), written.end());
    const std::set<std::string> ofThePage = CodesOfThePage();
    EXPECT_GT(ofThePage.size(), 40u) << "the page's texts were not found";
    codes.insert(ofThePage.begin(), ofThePage.end());
    for (const std::string& code : codes) {
        const auto inEnglish = english.find(code);
        const auto inFrench = french.find(code);
        EXPECT_TRUE(inEnglish != english.end() && !inEnglish->second.empty()) << code << " has no English text";
        EXPECT_TRUE(inFrench != french.end() && !inFrench->second.empty()) << code << " has no French text";
        // Placeholders are compared only when both texts exist, because a missing text has already
        // failed above.
        if (inEnglish != english.end() && inFrench != french.end()) {
            EXPECT_EQ(Placeholders(inEnglish->second), Placeholders(inFrench->second)) << code;
        }
    }
}

TEST(Messages, AreShownWithTheirValuesInEachLanguage) {
    struct Case {
        Message Shown;
        std::string English, French;
    };
    // The nested message is shown after the main one, joined by a comma. Verbatim text is shown
    // unchanged in both languages, braces included. An unknown code is shown as itself followed by
    // name=value, and the empty message is shown as nothing.
    const Case cases[] = {
        {{"note.moved-with-guide", {{"from", "Mon 14 Dec 20:50"}}},
         "moved with the guide from Mon 14 Dec 20:50",
         "d\u00e9plac\u00e9 avec le guide depuis Mon 14 Dec 20:50"},
        {{"reason.exit-status", {{"status", "7"}}},
         "the recorder ended with exit status 7 (see its log)",
         "l'enregistreur s'est termin\u00e9 avec le code 7 (voir son journal)"},
        {Verbatim("a {brace} kept as it was"), "a {brace} kept as it was", "a {brace} kept as it was"},
        {{"note.coverage", {{"recorded", "1m30s"}, {"window", "2m"}}, {{"note.missing", {{"missing", "30s"}}}}},
         "1m30s recorded of 2m, 30s missing",
         "1m30s enregistr\u00e9(s) sur 2m, 30s manquant(s)"},
        {{"no.such-code", {{"n", "1"}}}, "no.such-code n=1", "no.such-code n=1"},
        {{}, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuiltTexts(Language::English).Render(c.Shown), c.English);
        EXPECT_EQ(BuiltTexts(Language::French).Render(c.Shown), c.French);
    }
}

// The stored form keeps the code and values, not the rendered sentence, so it reads back equal;
// the empty message stores as "" and "" reads back as empty.
TEST(Messages, AreStoredAsTheirCodeAndValuesAndReadBackWhole) {
    const Message message{"note.coverage", {{"recorded", "1m"}, {"window", "2m"}}, {{"note.missing", {{"missing", "1m"}}}}};
    const std::string stored = StoredForm(message);
    EXPECT_EQ(stored.find("recorded of"), std::string::npos) << "a sentence was stored: " << stored;
    EXPECT_EQ(FromStoredForm(stored), message);
    EXPECT_EQ(StoredForm(Message{}), "");
    EXPECT_EQ(FromStoredForm(""), Message{});
    // Text that is not a stored form, such as a plain sentence or JSON of another shape, reads
    // back as a verbatim message instead of failing.
    EXPECT_EQ(FromStoredForm("an old sentence"), Verbatim("an old sentence"));
    EXPECT_EQ(FromStoredForm(R"({"code": 3})"), Verbatim(R"({"code": 3})"));
}

// LanguageOfEnvironment takes a lookup function, so the cases never touch the real environment.
TEST(Messages, SpeakFrenchWhereThePersonsLanguageIsFrench) {
    struct Case {
        std::map<std::string, std::string> Variables;
        Language Expected;
    };
    // The cases show the order: LC_ALL before LC_MESSAGES before LANG, with an empty LC_ALL passed
    // over. "C" gives English, "fur" is not taken for French, and nothing set gives English.
    const Case cases[] = {
        {{{"LANG", "fr_FR.UTF-8"}}, Language::French},
        {{{"LANG", "fr"}}, Language::French},
        {{{"LANG", "fr_CA.UTF-8"}, {"LC_MESSAGES", "C"}}, Language::English},
        {{{"LANG", "en_GB.UTF-8"}, {"LC_MESSAGES", "fr_BE"}}, Language::French},
        {{{"LC_ALL", "C"}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "fr_FR"}}, Language::English},
        {{{"LC_ALL", ""}, {"LANG", "fr_FR"}}, Language::French},
        {{{"LANG", "fur_IT"}}, Language::English},
        {{}, Language::English},
    };
    for (const Case& c : cases) {
        // A variable absent from the case gives nullptr.
        const auto lookup = [&c](const char* name) -> const char* {
            const auto found = c.Variables.find(name);
            return found == c.Variables.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(LanguageOfEnvironment(lookup), c.Expected) << ::testing::PrintToString(c.Variables);
    }
    // French is chosen when it is listed first, and over "de"; an English entry ahead of it wins;
    // an empty header gives English.
    EXPECT_EQ(LanguageOfAcceptLanguage("fr-FR,fr;q=0.9,en;q=0.8"), Language::French);
    EXPECT_EQ(LanguageOfAcceptLanguage("en-US,fr;q=0.5"), Language::English);
    EXPECT_EQ(LanguageOfAcceptLanguage("de;q=0.9, fr-CH"), Language::French);
    EXPECT_EQ(LanguageOfAcceptLanguage(""), Language::English);
}

}  // namespace
}  // namespace schedule
