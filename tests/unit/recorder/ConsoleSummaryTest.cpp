#include <gtest/gtest.h>

#include "recorder/console/ConsoleSummary.h"

namespace {

RecordingResult Result(bool exists, uint64_t before, uint64_t after, uint64_t durationMs = 0, int restarts = 0) {
    RecordingResult result;
    result.FileName = "/enregistrements/\xE9mission.ts";
    result.FileExists = exists;
    result.SizeBefore = before;
    result.SizeAfter = after;
    result.DurationMs = durationMs;
    result.Restarts = restarts;
    return result;
}

TEST(ConsoleSummary, TheLineTellsFileSizeTimeAndRestarts) {
    struct Case {
        RecordingResult result;
        const char* line;
    } cases[] = {
        {Result(true, 0, 1263616, 65999, 0),
         "Bilan : \xC2\xAB /enregistrements/\xC3\xA9mission.ts \xC2\xBB, 1234 Ko (1263616 octets), 00:01:05 "
         "d'enregistrement, 0 red\xC3\xA9marrage de l'entr\xC3\xA9" "e"},
        {Result(true, 0, 600000000, 3723000, 1),
         "Bilan : \xC2\xAB /enregistrements/\xC3\xA9mission.ts \xC2\xBB, 572 Mo (600000000 octets), 01:02:03 "
         "d'enregistrement, 1 red\xC3\xA9marrage de l'entr\xC3\xA9" "e"},
        {Result(false, 0, 0, 400, 2),
         "Bilan : \xC2\xAB /enregistrements/\xC3\xA9mission.ts \xC2\xBB, aucun fichier, 00:00:00 "
         "d'enregistrement, 2 red\xC3\xA9marrages de l'entr\xC3\xA9" "e"},
    };
    for (const Case& c : cases) EXPECT_EQ(SummaryLine(c.result), c.line);
}

TEST(ConsoleSummary, OnlyAFileThatGrewCountsAsRecorded) {
    struct Case {
        RecordingResult result;
        bool writeBackFailed;
        int status;
    } cases[] = {
        {Result(true, 0, 1024), false, kRecordedStatus},
        {Result(true, 5000, 6024), false, kRecordedStatus},
        {Result(true, 0, 1024), true, kFailedStatus},
        {Result(false, 0, 0), false, kFailedStatus},
        {Result(true, 0, 0), false, kFailedStatus},
        // A program stream's end code alone, or a file ordered again that did not grow.
        {Result(true, 0, 4), false, kFailedStatus},
        {Result(true, 5000, 5000), false, kFailedStatus},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExitStatus(c.result, c.writeBackFailed), c.status)
            << c.result.FileExists << " " << c.result.SizeBefore << " " << c.result.SizeAfter << " " << c.writeBackFailed;
}

}  // namespace
