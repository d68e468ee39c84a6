/*
 * These tests check how the recorder's closing summary is read from its log, and how the
 * recorder's command line and program path are built. ReadRecorderSummary takes the last summary
 * line it finds and parses the size, recorded time, restart count and an optional write failure. A
 * field that does not parse rejects the whole line. RecorderArguments joins each value to its
 * option with "=". SpanText writes a duration in hours, minutes and seconds. RecorderProgram
 * chooses between a given path, an executable found in a folder, and the bare program name.
 */
#include <gtest/gtest.h>

#include "scheduler/planning/RecorderCommand.h"
#include "scheduler/runner/RecorderSummary.h"
#include "tests/unit/TemporaryFolder.h"

using namespace schedule;

namespace {

// Builds a summary line with the file, size, duration and restart fields in the recorder's fixed
// order, so each case varies only the fields.
std::string Summary(const std::string& file, const std::string& size, const std::string& duration, const std::string& restarts) {
    return "Bilan : \xC2\xAB " + file + " \xC2\xBB, " + size + ", " + duration + " d'enregistrement, " + restarts +
           " de l'entr\xC3\xA9" "e";
}

TEST(RecorderSummary, ReadsTheClosingLineByItsFields) {
    struct Case {
        std::string log;
        std::optional<uint64_t> size;
        std::optional<int64_t> recordedMs;
        std::optional<int> restarts;
    } cases[] = {
        {"03:00:01 50 % 1234 Ko\n" + Summary("/v/a.ts", "1 234 Ko (1263616 octets)", "00:01:05", "2 red\xC3\xA9marrages") + "\n",
         1263616, 65000, 2},
        {Summary("/v/a.ts", "aucun fichier", "00:00:10", "0 red\xC3\xA9marrage"), std::nullopt, 10000, 0},
        // Digits, commas and the summary's own words inside the file name are the name's.
        {Summary("/v/Les 4 B restart 3, 99 octets), 01:00:00 d'enregistrement, 7 red\xC3\xA9marrages.ts",
                 "4 Ko (4096 octets)", "02:03:04", "1 red\xC3\xA9marrage"),
         4096, 7384000, 1},
        {Summary("/v/old.ts", "1 Ko (1024 octets)", "00:00:01", "5 red\xC3\xA9marrages") + "\n" +
             Summary("/v/new.ts", "2 Ko (2048 octets)", "00:00:02", "0 red\xC3\xA9marrage") + "\r\n\n",
         2048, 2000, 0},
        // Lines that only look like a summary are not one.
        {"summary: 1 restart, 2048 bytes\n", std::nullopt, std::nullopt, std::nullopt},
        {"Bilan : \xC2\xAB /v/a.ts \xC2\xBB, 3 restarts\n", std::nullopt, std::nullopt, std::nullopt},
        {Summary("/v/a.ts", "1 Ko (1024 octets)", "00:99", "1 red\xC3\xA9marrage"), std::nullopt, std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const RecorderSummary summary = ReadRecorderSummary(c.log);
        // None of these cases carries a write failure.
        EXPECT_EQ(summary.WriteFailure, "") << c.log;
        EXPECT_EQ(summary.Size, c.size) << c.log;
        EXPECT_EQ(summary.RecordedMs, c.recordedMs) << c.log;
        EXPECT_EQ(summary.Restarts, c.restarts) << c.log;
    }
}

TEST(RecorderSummary, AWriteStoppedByAFullDiskIsTheLastField) {
    const RecorderSummary summary = ReadRecorderSummary(
        Summary("/v/a.ts", "2 Ko (2048 octets)", "00:00:30", "0 red\xC3\xA9marrage") +
        ", \xC3\xA9" "criture interrompue : le disque est plein\n");
    EXPECT_TRUE(summary.Found);
    EXPECT_EQ(summary.Size, 2048u);
    EXPECT_EQ(summary.RecordedMs, 30000);
    EXPECT_EQ(summary.WriteFailure, "le disque est plein");
}

// A log holds whatever the engine prints: digits beyond any number's range are no number.
TEST(RecorderSummary, DigitsBeyondAnyNumbersRangeAreNoNumber) {
    const std::string digits(400, '9');
    const RecorderSummary summary =
        ReadRecorderSummary(Summary("/v/a.ts", "1 Ko (" + digits + " octets)", "00:00:01", digits + " red\xC3\xA9marrages"));
    // A number of 400 digits overflows, so nothing at all is found, not just the size.
    EXPECT_FALSE(summary.Found);
    EXPECT_EQ(summary.Size, std::nullopt);
}

TEST(RecorderCommand, ValuesJoinedToTheirOptionsAndTheTimeAsADuration) {
    RecorderOrder order{"dshow://\r\n#EXTVLCOPT:dshow-vdev=Carte", "/v/--help.mpg", "--mrl", "France 2", "DVD MPEG-2", "",
                        std::chrono::seconds(2700)};
    // Joining with "=" keeps values that begin with "--", such as the title "--mrl" and the file
    // "/v/--help.mpg", from being read as options. 2700 s is written as 45m.
    EXPECT_EQ(RecorderArguments(order),
              (std::vector<std::string>{"--mrl=dshow://\r\n#EXTVLCOPT:dshow-vdev=Carte", "--file=/v/--help.mpg",
                                        "--duration=45m", "--title=--mrl", "--channel=France 2", "--profile=DVD MPEG-2"}));
    order.Title.clear();
    order.Profile.clear();
    order.ProfilesFile = "/home/u/profils.xml";
    order.Remaining = std::chrono::seconds(3725);
    // Empty Title and Profile are left out, and a profiles file adds --profiles. 3725 s is 1 h, 2
    // min and 5 s.
    EXPECT_EQ(RecorderArguments(order),
              (std::vector<std::string>{"--mrl=dshow://\r\n#EXTVLCOPT:dshow-vdev=Carte", "--file=/v/--help.mpg",
                                        "--duration=1h2m5s", "--channel=France 2", "--profiles=/home/u/profils.xml"}));
}

TEST(RecorderCommand, SpansAsTheRecorderReadsThem) {
    // Zero and negative spans both become 1s. 86461 s stays 24h1m1s, since hours do not roll over
    // into days.
    const std::pair<int64_t, const char*> cases[] = {{0, "1s"}, {-5, "1s"}, {59, "59s"}, {60, "1m"}, {3600, "1h"}, {86461, "24h1m1s"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(SpanText(std::chrono::seconds(seconds)), text) << seconds;
}

TEST(RecorderCommand, RecorderNamedElseBesideElseOnPath) {
    // A path that is given is returned unchanged.
    EXPECT_EQ(RecorderProgram("/opt/rec", "/usr/bin/"), "/opt/rec");
    EXPECT_EQ(RecorderProgram("", "/nonexistent/"), "velmora-recorder");
    TemporaryFolder folder;
    const std::string beside = folder.Write("velmora-recorder", "#!/bin/sh\n");
    // A file beside the folder that cannot be executed is passed over for the bare name.
    EXPECT_EQ(RecorderProgram("", folder.Path() + "/"), "velmora-recorder") << "not executable";
    std::filesystem::permissions(beside, std::filesystem::perms::owner_all);
    EXPECT_EQ(RecorderProgram("", folder.Path() + "/"), beside);
}

}  // namespace
