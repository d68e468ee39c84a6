/*
 * Checks the closing report of a recording: SummaryLine writes the French summary line,
 * WriteFailureReason pulls the system reason out of an engine write error, and ExitStatus maps the
 * result and the profile write-back outcome to the process status. The Result and Failed helpers
 * share one file name, so cases differ only in the fields under test.
 */
#include <gtest/gtest.h>

#include "recorder/console/ConsoleSummary.h"

namespace {

// A nonzero before size models a file that already existed; duration and restarts default to zero.
RecordingResult Result(bool exists, uint64_t before, uint64_t after, uint64_t durationMs = 0, int restarts = 0) {
    RecordingResult result;
    result.FileName = "/enregistrements/\xC3\xA9mission \xC5\x81\xC3\xB3" "d\xC5\xBA.ts";
    result.FileExists = exists;
    result.SizeBefore = before;
    result.SizeAfter = after;
    result.DurationMs = durationMs;
    result.Restarts = restarts;
    return result;
}

// 1263616 bytes over 1024 give 1234 Ko, 600000000 bytes give 572 Mo, 65999 ms truncates to
// 00:01:05 and 3723000 ms is 01:02:03. One restart takes the singular, and a missing file shows no
// size.
TEST(ConsoleSummary, TheLineTellsFileSizeTimeAndRestarts) {
    struct Case {
        RecordingResult result;
        const char* line;
    } cases[] = {
        {Result(true, 0, 1263616, 65999, 0),
         "Bilan : \xC2\xAB /enregistrements/\xC3\xA9mission \xC5\x81\xC3\xB3" "d\xC5\xBA.ts \xC2\xBB, 1234 Ko (1263616 octets), 00:01:05 "
         "d'enregistrement, 0 red\xC3\xA9marrage de l'entr\xC3\xA9" "e"},
        {Result(true, 0, 600000000, 3723000, 1),
         "Bilan : \xC2\xAB /enregistrements/\xC3\xA9mission \xC5\x81\xC3\xB3" "d\xC5\xBA.ts \xC2\xBB, 572 Mo (600000000 octets), 01:02:03 "
         "d'enregistrement, 1 red\xC3\xA9marrage de l'entr\xC3\xA9" "e"},
        {Result(false, 0, 0, 400, 2),
         "Bilan : \xC2\xAB /enregistrements/\xC3\xA9mission \xC5\x81\xC3\xB3" "d\xC5\xBA.ts \xC2\xBB, aucun fichier, 00:00:00 "
         "d'enregistrement, 2 red\xC3\xA9marrages de l'entr\xC3\xA9" "e"},
    };
    for (const Case& c : cases) EXPECT_EQ(SummaryLine(c.result), c.line);
}

// Every failed case keeps a file that grew, so only WriteFailure decides how the line ends.
RecordingResult Failed(const char* reason) {
    RecordingResult result = Result(true, 0, 2048000, 61000, 0);
    result.WriteFailure = reason;
    return result;
}

// Out-of-space and quota errors both read as a full disk, other reasons appear in brackets, and an
// empty reason leaves the ordinary ending.
TEST(ConsoleSummary, AWriteThatFailedEndsTheLineAndTheFullDiskIsNamed) {
    struct Case {
        RecordingResult result;
        const char* ending;
    } cases[] = {
        {Failed("No space left on device"), ", \xC3\xA9" "criture interrompue : le disque est plein"},
        {Failed("Disk quota exceeded"), ", \xC3\xA9" "criture interrompue : le disque est plein"},
        {Failed("Input/output error"),
         ", \xC3\xA9" "criture interrompue : l'\xC3\xA9" "criture a \xC3\xA9" "chou\xC3\xA9 (Input/output error)"},
        {Failed(""), "de l'entr\xC3\xA9" "e"},
    };
    for (const Case& c : cases) EXPECT_TRUE(SummaryLine(c.result).ends_with(c.ending)) << SummaryLine(c.result);
}

// A reason comes only from a message that starts with a write-error prefix, and it is the text
// after the colon. A create failure, a network error or the prefix found mid-message give none.
TEST(ConsoleSummary, TheFileOutputsWriteErrorsAreKnownByTheirWords) {
    struct Case {
        const char* message;
        std::optional<std::string> reason;
    } cases[] = {
        {"cannot write: No space left on device", "No space left on device"},
        {"write error: File too large", "File too large"},
        {"cannot create /srv/a.ts: Permission denied", std::nullopt},
        {"HTTP connection failure", std::nullopt},
        {"the file cannot write: x", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(WriteFailureReason(c.message), c.reason) << c.message;
}

TEST(ConsoleSummary, OnlyAFileThatGrewWithoutAFailedWriteCountsAsRecorded) {
    struct Case {
        RecordingResult result;
        bool writeBackFailed;
        int status;
    } cases[] = {
        {Result(true, 0, 1024), false, kRecordedStatus},
        {Result(true, 5000, 6024), false, kRecordedStatus},
        // Recorded, but the profiles could not be written back: a status of its own.
        {Result(true, 0, 1024), true, kProfilesNotWrittenStatus},
        {Result(false, 0, 0), true, kFailedStatus},
        // A file that grew until the disk was full is no recording of the whole broadcast.
        {Failed("No space left on device"), false, kFailedStatus},
        {Failed("No space left on device"), true, kFailedStatus},
        {Result(false, 0, 0), false, kFailedStatus},
        {Result(true, 0, 0), false, kFailedStatus},
        // A program stream's end code alone, or a file ordered again that did not grow.
        {Result(true, 0, 4), false, kFailedStatus},
        {Result(true, 5000, 5000), false, kFailedStatus},
    };
    // Recorded needs a file that exists, grew by 1024 bytes here rather than just 4, and had no
    // write failure; a failed write-back changes only that outcome.
    for (const Case& c : cases)
        EXPECT_EQ(ExitStatus(c.result, c.writeBackFailed), c.status)
            << c.result.FileExists << " " << c.result.SizeBefore << " " << c.result.SizeAfter << " " << c.writeBackFailed;
}

}  // namespace
