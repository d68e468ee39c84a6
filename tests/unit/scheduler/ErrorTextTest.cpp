// What a person is told of an error: a use case's refusal or a refused value in their
// language, with its values in place; any other error as it says itself.
#include <gtest/gtest.h>

#include <functional>

#include "BuiltTexts.h"
#include "scheduler/store/ValueChecks.h"
#include "scheduler/texts/ErrorText.h"
#include "scheduler/usecases/Refusal.h"

namespace schedule {
namespace {

TEST(ErrorText, ARefusalOrARefusedValueIsToldInThePersonsLanguage) {
    struct Case {
        std::function<void()> Fails;
        std::string English, French;
    };
    const Case cases[] = {
        {[] { throw Refusal(RefusalKind::NotFound, {"refusal.no-recording", {{"id", "7"}}}); },
         "no recording #7", "aucun enregistrement n\u00b07"},
        {[] { throw Refusal(RefusalKind::NotFound, {"refusal.no-channel", {{"channel", "Loop A"}}}); },
         "no channel \"Loop A\" (see: velmora-schedule channels list)",
         "aucune cha\u00eene \u00ab Loop A \u00bb (voir : velmora-schedule channels list)"},
        {[] { RequirePadding("--post", 2000); }, "--post \"2000\": a padding is 0 to 1440 minutes (24 hours)",
         "--post \u00ab 2000 \u00bb : une marge va de 0 \u00e0 1440 minutes (24 heures)"},
        {[] { throw Refusal(RefusalKind::Invalid, Verbatim("said by the reader")); }, "said by the reader",
         "said by the reader"},
        {[] { throw std::runtime_error("an error of its own"); }, "an error of its own", "an error of its own"},
    };
    for (const Case& c : cases) {
        try {
            c.Fails();
            ADD_FAILURE() << "no error";
        } catch (const std::exception& error) {
            EXPECT_EQ(ErrorText(error, BuiltTexts(Language::English)), c.English);
            EXPECT_EQ(ErrorText(error, BuiltTexts(Language::French)), c.French);
        }
    }
}

}  // namespace
}  // namespace schedule
