// The page's texts as the catalogues hold them, keyed as the page uses them.
#include <gtest/gtest.h>

#include "scheduler/web/PageTexts.h"
#include "tests/unit/scheduler/BuiltTexts.h"

using namespace schedule;

// The catalogues are turned into JSON by code, and a dotted code becomes nested objects: a code
// such as states.missed is reached as english["states"]["missed"].
TEST(PageTexts, AreThePageCodesOfOneLanguageNestedByTheirDots) {
    const nlohmann::json english = web::PageTexts(BuiltTexts(Language::English));
    const nlohmann::json french = web::PageTexts(BuiltTexts(Language::French));
    EXPECT_EQ(english["tabRecordings"], "Recordings");
    EXPECT_EQ(french["tabRecordings"], "Enregistrements");
    EXPECT_EQ(english["states"]["missed"], "missed");
    EXPECT_EQ(french["kinds"]["channels"], "Liste de cha\u00eenes");
    EXPECT_FALSE(english.contains("reason.disk-full")) << "only the page's codes are sent to it";
    // A code the page does not use is absent both as its full dotted key and as the last segment
    // nested under its group.
    EXPECT_FALSE(english.contains("disk-full"));
    // For a JSON object, size() counts only top-level members, so each nested group such as states
    // counts once here.
    EXPECT_EQ(english.size(), french.size()) << "the page has every text in both languages";
}
