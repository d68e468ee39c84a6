// The scheduler learns a recording's size and restarts from the recorder's
// closing summary: its reader applied to the lines the recorder's own writer
// makes, so that a summary reworded on one side fails here.
#include <gtest/gtest.h>

#include "recorder/console/ConsoleSummary.h"
#include "scheduler/runner/RecorderSummary.h"

using namespace schedule;

namespace {

TEST(SummaryContract, TheSchedulerReadsWhatTheRecorderWrites) {
    struct Case {
        const char* fileName;  // Windows-1252, as the recorder keeps it
        bool exists;
        uint64_t size;
        int restarts;
    } cases[] = {
        {"/v/a.ts", true, 0, 0},
        {"/v/a.ts", true, 1023, 1},
        {"/v/a.ts", true, 1263616, 2},
        {"/v/a.ts", true, 5ULL * 1024 * 1024 * 1024 + 17, 12},  // beyond 32 bits, shown in Mo
        {"/v/a.ts", false, 0, 0},
        // The file name's own digits and words are not the summary's.
        {"/v/Les 4 B restart 3.ts", true, 2048, 0},
        {"/v/12 Ko 7 red\xE9marrages (9 octets), 2 restarts.mpg", true, 40960, 1},
        {"/v/\xAB 5 Go \xBB, 3 restarts \xBB.ts", true, 3072, 4},
    };
    for (const Case& c : cases) {
        RecordingResult result;
        result.FileName = c.fileName;
        result.FileExists = c.exists;
        result.SizeAfter = c.size;
        result.DurationMs = 65000;
        result.Restarts = c.restarts;
        const std::string line = SummaryLine(result);
        const RecorderSummary summary = ReadRecorderSummary("00:01:05 100 % 12 Ko\n" + line + "\n");
        EXPECT_EQ(summary.Size, c.exists ? std::optional(c.size) : std::nullopt) << line;
        EXPECT_EQ(summary.Restarts, c.restarts) << line;
    }
}

TEST(SummaryContract, TheSchedulerCountsTheRestartLinesTheRecorderWrites) {
    // Neither the summary's count nor a file name holding the words is a restart line.
    const std::string log = InputRestartLine("20:00:31") + "\n20:00:32 5 % 12 Ko\n" + InputRestartLine("20:01:02") +
                            "\r\nBilan : \xC2\xAB /v/" + std::string(kInputRestartText) +
                            ".ts \xC2\xBB, 12 Ko (12288 octets), 00:01:05 d'enregistrement, 2 red\xC3\xA9marrages de "
                            "l'entr\xC3\xA9" "e\n" + InputRestartLine("20:01:40");
    EXPECT_EQ(CountInputRestartLines(log), 3);
}

}  // namespace
