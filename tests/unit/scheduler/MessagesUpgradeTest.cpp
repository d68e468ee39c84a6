// A database of the version before messages holds English sentences as notes, reasons and
// warnings: its upgrade reads each back as the message it was written from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuiltTexts.h"
#include "scheduler/store/OlderSentences.h"
#include "scheduler/store/RecordingStore.h"
#include "scheduler/store/ScheduleDatabase.h"
#include "scheduler/store/Schema.h"
#include "scheduler/store/SqlTextFunctions.h"
#include "tests/unit/TemporaryFolder.h"

namespace schedule {
namespace {

// Each known form, as the scheduler wrote it, and the code it is read back as.
struct OlderSentence {
    // A sentence as the older version stored it, and the code it must read back as.
    std::string Sentence, Code;
};
// note.coverage appears in three shapes: with time missing, with stalls and restarts, and
// complete. A sentence of no known form maps to kVerbatimCode.
const std::vector<OlderSentence> kOlderSentences = {
    {"its end moved with the guide", "note.end-moved-with-guide"},
    {"moved with the guide from Mon 14 Dec 20:50", "note.moved-with-guide"},
    {"its time passed while no scheduler ran", "note.missed"},
    {"the 2 recording(s) that can run at once (max-parallel) went to others, by priority, then those running, "
     "then those added first",
     "note.conflict"},
    {"1m30s recorded of 2m, 30s missing", "note.coverage"},
    {"50s recorded of 1m40s, 50s missing, the input stalled 1 time(s) for 25s or more, the recorder was started "
     "again 1 time(s)",
     "note.coverage"},
    {"1m40s recorded of 1m40s", "note.coverage"},
    {"the newer guide no longer lists it: \"Something else\" airs at that time", "reason.guide-no-longer-lists"},
    {"the disk is full", "reason.disk-full"},
    {"nothing came from the channel's address", "reason.nothing-came"},
    {"another recorder already writes this file", "reason.file-taken"},
    {"the file could not be written", "reason.write-failed"},
    {"a text holds a character the recorder cannot keep", "reason.character-not-kept"},
    {"the recorder did not understand its order", "reason.order-not-understood"},
    {"the profiles could not be written back", "reason.profiles-not-written"},
    {"recorded, but the profiles could not be written back", "reason.recorded-profiles-not-written"},
    {"the recorder was ended by signal 9 (Killed)", "reason.ended-by-signal"},
    {"the recorder refused its order", "reason.recorder-refused"},
    {"the recorder failed (see its log)", "reason.recorder-failed"},
    {"the recorder ended with exit status 7 (see its log)", "reason.exit-status"},
    {"the recorder could not be started: no such file", "reason.not-started"},
    {"stopped by you", "reason.stopped-by-you"},
    {"removed", "reason.removed"},
    {"gave way to #12 Arte - Le - journal (priority 3)", "reason.gave-way"},
    {"/v/a.ts is no longer the file this recording wrote (it was replaced since): not appended to",
     "reason.file-replaced"},
    {"only 512 MiB free in /v at the start, less than the 1 GiB kept (config min-free-space)", "warning.low-space"},
    {"a repeat, as the guide says", "skipped.repeat"},
    {"already recorded (#1)", "skipped.already-recorded"},
    {"already planned (#2)", "skipped.already-planned"},
    {"a sentence of no known form", kVerbatimCode},
};

// The code must match, and rendering in English must rebuild the exact sentence, so the values
// taken from it are enough to show it as before.
TEST(MessagesUpgrade, EachKnownSentenceIsReadAsItsMessageAndShownAsBefore) {
    for (const OlderSentence& older : kOlderSentences) {
        const Message message = MessageOfOlderSentence(older.Sentence);
        EXPECT_EQ(message.Code, older.Code) << older.Sentence;
        EXPECT_EQ(EnglishTexts().Render(message), older.Sentence) << "not shown as it was written";
        // A verbatim message reads the same in French, so only known codes are checked to differ
        // from the English sentence.
        if (older.Code != kVerbatimCode) {
            EXPECT_NE(BuiltTexts(Language::French).Render(message), older.Sentence) << "not in French: " << older.Sentence;
        }
    }
    // An empty sentence gives an empty message, not a verbatim one.
    EXPECT_TRUE(MessageOfOlderSentence("").Empty());
}

// Builds a file at schema 10 with sentences in the note, reason, warning and skipped-reason
// columns. It then opens the file through OpenScheduleDatabase and checks the messages read back.
TEST(MessagesUpgrade, AnOlderDatabasesNotesReasonsAndWarningsBecomeMessages) {
    TemporaryFolder folder;
    const std::string path = folder / "schedule.db";
    {
        // The older connection lives in its own scope, so it is closed before the upgrade opens
        // the file.
        SQLite::Database older(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        RegisterTextFunctions(older);
        UpgradeSchema(older, 10);
        older.exec(
            "INSERT INTO channels(name, address) VALUES('Arte', 'http://127.0.0.1/a.ts');"
            "INSERT INTO series(title, channel_id, folder, name_pattern, extension) VALUES('Journal', 1, '/v', 'x', 'ts');"
            "INSERT INTO recordings(channel_id, title, start, stop, file, state, note, reason, space_warning) VALUES"
            "(1, 'Partial', 1798228800, 1798232400, '/v/p.ts', 'partial', '1m30s recorded of 2m, 30s missing', "
            "'the recorder ended with exit status 7 (see its log)', "
            "'only 512 MiB free in /v at the start, less than the 1 GiB kept (config min-free-space)'),"
            "(1, 'Odd', 1798236000, 1798239600, '/v/o.ts', 'failed', '', 'a reason of no known form', '');"
            "INSERT INTO skipped_airings(series_id, channel_id, start, stop, title, reason) "
            "VALUES(1, 1, 1798243200, 1798246800, 'Journal', 'already recorded (#1)');");
    }
    // Opening the file runs the upgrade on the older rows.
    SQLite::Database database = OpenScheduleDatabase(path);
    const Recording partial = *FindRecording(database, 1);
    // The coverage sentence splits into the main message and a nested "note.missing" message, just
    // as it is rendered.
    EXPECT_EQ(partial.Note, (Message{"note.coverage",
                                     {{"recorded", "1m30s"}, {"window", "2m"}},
                                     {Message{"note.missing", {{"missing", "30s"}}, {}}}}));
    EXPECT_EQ(partial.Reason, (Message{"reason.exit-status", {{"status", "7"}}, {}}));
    // Only the code and the English rendering are checked for the warning, not its single values.
    EXPECT_EQ(partial.SpaceWarning.Code, "warning.low-space");
    EXPECT_EQ(EnglishTexts().Render(partial.SpaceWarning),
              "only 512 MiB free in /v at the start, less than the 1 GiB kept (config min-free-space)");
    const Recording odd = *FindRecording(database, 2);
    // An empty note stays an empty message.
    EXPECT_TRUE(odd.Note.Empty());
    EXPECT_EQ(odd.Reason, Verbatim("a reason of no known form")) << "kept word for word";
    // The skipped airing's reason is read as raw stored text and then parsed; "(#1)" becomes the
    // id value "1".
    const std::string stored = database.execAndGet("SELECT reason FROM skipped_airings").getString();
    EXPECT_EQ(FromStoredForm(stored), (Message{"skipped.already-recorded", {{"id", "1"}}, {}})) << stored;
}

}  // namespace
}  // namespace schedule
