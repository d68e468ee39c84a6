// The outcome line list and the page show, in either language.
#include <gtest/gtest.h>

#include <string>

#include "BuiltTexts.h"
#include "scheduler/texts/OutcomeText.h"

namespace schedule {
namespace {

// Builds one recording per case and checks that OutcomeText joins exit status, size, restart count
// and note with commas, in English and in French.
TEST(OutcomeText, TellsTheExitTheSizeTheRestartsAndTheNoteInEachLanguage) {
    struct Case {
        RecordingState State;
        std::optional<int> ExitStatus, Restarts;
        std::optional<int64_t> Size;
        int RestartsSoFar;
        Message Note;
        std::string English, French;
    };
    const Message coverage{"note.coverage", {{"recorded", "1m"}, {"window", "2m"}},
                           {Message{"note.missing", {{"missing", "1m"}}, {}}}};
    // A finished recording gives its restart count, and a failed one with no Restarts says they
    // are unknown. A running one shows RestartsSoFar with "so far" instead. A scheduled one gives
    // only its note, or "" when it has none.
    const Case cases[] = {
        {RecordingState::Partial, 0, 2, 1024, 0, coverage, "exit 0, 1024 bytes, 2 restarts, 1m recorded of 2m, 1m missing",
         "code de sortie 0, 1024 octets, 2 reprises, 1m enregistr\u00e9(s) sur 2m, 1m manquant(s)"},
        {RecordingState::Failed, 1, std::nullopt, std::nullopt, 0, {}, "exit 1, restarts unknown",
         "code de sortie 1, reprises inconnues"},
        {RecordingState::Running, std::nullopt, std::nullopt, 2048, 3, {}, "2048 bytes, 3 restarts so far",
         "2048 octets, 3 reprises jusqu'ici"},
        {RecordingState::Scheduled, std::nullopt, std::nullopt, std::nullopt, 0, {}, "", ""},
        {RecordingState::Scheduled, std::nullopt, std::nullopt, std::nullopt, 0,
         Message{"note.end-moved-with-guide", {}, {}}, "its end moved with the guide", "sa fin a suivi le guide"},
    };
    for (const Case& c : cases) {
        Recording recording;
        recording.State = c.State;
        recording.ExitStatus = c.ExitStatus;
        recording.Restarts = c.Restarts;
        recording.Size = c.Size;
        recording.Note = c.Note;
        // RestartsSoFar is passed apart from the recording; in these cases it only shows for the
        // running one.
        EXPECT_EQ(OutcomeText(recording, c.RestartsSoFar, EnglishTexts()), c.English);
        EXPECT_EQ(OutcomeText(recording, c.RestartsSoFar, BuiltTexts(Language::French)), c.French);
    }
}

}  // namespace
}  // namespace schedule
