#include <gtest/gtest.h>

#include "scheduler/RecorderCommand.h"
#include "scheduler/RecorderSummary.h"
#include "tests/unit/scheduler/TestTimes.h"
#include "tests/unit/TemporaryFolder.h"

using namespace schedule;

namespace {

TEST(RecorderSummary, ReadsTheClosingLineLeniently) {
    struct Case {
        const char* log;
        std::optional<uint64_t> size;
        std::optional<int> restarts;
    } cases[] = {
        {"03:00:01 50 % 1234 Ko\n"
         "Bilan : \xC2\xAB /v/a.ts \xC2\xBB, 1234 Ko (1263616 octets), 00:01:05 d'enregistrement, "
         "2 red\xC3\xA9marrages de l'entr\xC3\xA9" "e\n",
         1263616, 2},
        {"Bilan : \xC2\xAB /v/a.ts \xC2\xBB, aucun fichier, 00:00:10 d'enregistrement, 0 red\xC3\xA9marrage de l'entr\xC3\xA9" "e",
         std::nullopt, 0},
        {"recorded /v/b.ts: 12,5 MiB in 00:01:00, restarts: 3\n", 13107200, 3},
        {"file=/v/c.ts size=4096 duration=60s restarts=1\n", 4096, 1},
        {"summary: 1 restart, 2048 bytes\n\n", 2048, 1},
        {"old summary, 1 restart, 1 bytes\nnew summary, 5 restarts, 7 bytes\n", 7, 5},
        {"03:00:01 50 % 1234 Ko\n03:00:02 51 % 1300 Ko\n", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const RecorderSummary summary = ReadRecorderSummary(c.log);
        EXPECT_EQ(summary.Size, c.size) << c.log;
        EXPECT_EQ(summary.Restarts, c.restarts) << c.log;
    }
}

// A log holds whatever the engine prints: digits beyond any number's range are no number.
TEST(RecorderSummary, DigitsBeyondAnyNumbersRangeAreNoNumber) {
    const std::string digits(400, '9');
    RecorderSummary summary = ReadRecorderSummary(digits + " restarts, " + digits + " bytes, size " + digits + "\n");
    EXPECT_EQ(summary.Restarts, std::nullopt);
    EXPECT_EQ(summary.Size, std::nullopt);

    summary = ReadRecorderSummary("restarts: " + digits + ", 2048 bytes\n");
    EXPECT_EQ(summary.Restarts, std::nullopt);
    EXPECT_EQ(summary.Size, 2048u);

    summary = ReadRecorderSummary("1 restart, " + std::string(25, '9') + " Go\n");
    EXPECT_EQ(summary.Restarts, 1);
    EXPECT_EQ(summary.Size, std::nullopt);
}

TEST(RecorderCommand, OrderInTheRecordersOptionForm) {
    const ScopedTimeZone utc("UTC0");
    RecorderOrder order{"dshow://\r\n#EXTVLCOPT:dshow-vdev=Carte", "/v/Le journal.mpg", "Le journal", "France 2",
                        "DVD MPEG-2", "", FromUnix(1798228800), FromUnix(1798231500)};
    EXPECT_EQ(RecorderArguments(order),
              (std::vector<std::string>{"--mrl", "dshow://\r\n#EXTVLCOPT:dshow-vdev=Carte", "--file", "/v/Le journal.mpg",
                                        "--start", "2026-12-25 20:00:00", "--stop", "2026-12-25 20:45:00", "--title",
                                        "Le journal", "--channel", "France 2", "--profile", "DVD MPEG-2"}));
    order.Title.clear();
    order.Profile.clear();
    order.ProfilesFile = "/home/u/profils.xml";
    EXPECT_EQ(RecorderArguments(order),
              (std::vector<std::string>{"--mrl", "dshow://\r\n#EXTVLCOPT:dshow-vdev=Carte", "--file", "/v/Le journal.mpg",
                                        "--start", "2026-12-25 20:00:00", "--stop", "2026-12-25 20:45:00", "--channel",
                                        "France 2", "--profiles", "/home/u/profils.xml"}));
}

TEST(RecorderCommand, RecorderNamedElseBesideElseOnPath) {
    EXPECT_EQ(RecorderProgram("/opt/rec", "/usr/bin/"), "/opt/rec");
    EXPECT_EQ(RecorderProgram("", "/nonexistent/"), "velmora-recorder");
    TemporaryFolder folder;
    const std::string beside = folder.Write("velmora-recorder", "#!/bin/sh\n");
    EXPECT_EQ(RecorderProgram("", folder.Path() + "/"), "velmora-recorder") << "not executable";
    std::filesystem::permissions(beside, std::filesystem::perms::owner_all);
    EXPECT_EQ(RecorderProgram("", folder.Path() + "/"), beside);
}

}  // namespace
