/*
 * Checks the two foldings of UTF-8 text. FoldCase makes names equal that differ in case,
 * normalization form or width, yet keeps accented and plain letters apart. FoldForSearch also
 * drops accents. Invalid bytes are replaced rather than passed through.
 */
#include <gtest/gtest.h>

#include "scheduler/readers/TextFolding.h"

using namespace schedule;

namespace {

struct Pair {
    const char* a;
    const char* b;
};

// Each pair needs more than ASCII lowercasing: Cyrillic, Greek, ß against SS, é decomposed against
// composed, and a full-width A against a plain one.
TEST(TextFolding, NamesThatDifferOnlyInCaseOrFormAreEqual) {
    for (const Pair& pair : std::initializer_list<Pair>{
             {"Гэр Бүл ТВ", "Гэр бүл ТВ"},
             {"Télé Ça Va", "télé ça va"},
             {"ΕΡΤ Ειδήσεις", "ερτ ειδήσεις"},
             {"STRASSE", "straße"},
             {"TVP \xC5\x81\xC3\xB3" "d\xC5\xBA", "tvp \xC5\x82\xC3\xB3" "d\xC5\xBA"},  // Łódź, ASCII and not
             {"e\xCC\x81t\xC3\xA9", "\xC3\xA9T\xC3\x89"},                             // é decomposed and composed
             {"\xEF\xBC\xA1rte", "arte"},                                             // a full-width A
         })
        EXPECT_EQ(FoldCase(pair.a), FoldCase(pair.b)) << pair.a << " / " << pair.b;
}

TEST(TextFolding, CaseFoldingKeepsAccentsApart) {
    EXPECT_NE(FoldCase("Télé"), FoldCase("Tele"));
    EXPECT_NE(FoldCase("Łódź"), FoldCase("Lodz"));
}

TEST(TextFolding, SearchFoldingDropsAccentsAndCase) {
    for (const Pair& pair : std::initializer_list<Pair>{
             {"Télé Ça Va", "tele ca va"},
             {"Wiadomości", "WIADOMOSCI"},
             {"Ελληνικά", "ελληνικα"},
         })
        EXPECT_EQ(FoldForSearch(pair.a), FoldForSearch(pair.b)) << pair.a << " / " << pair.b;
    // Search folding still compares whole texts: "arte" is only a prefix of the folded "arte
    // plus", so they differ.
    EXPECT_NE(FoldForSearch("Arte"), FoldForSearch("Arté Plus"));
}

TEST(TextFolding, MalformedUtf8IsReplacedNotTrusted) {
    // The invalid byte 0xFF becomes U+FFFD (EF BF BD), and the letters on both sides are still
    // folded.
    EXPECT_EQ(FoldCase("A\xFF" "B"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(FoldCase(""), "");
}

}  // namespace
