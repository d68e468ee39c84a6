/*
 * Checks how recording files are named and which container they are written in. SafeFileNamePart
 * replaces characters a file name cannot hold, and FileNameFromPattern puts a channel, a title and
 * the local start into a pattern, shortening the result to fit kMaxNameBytes. NamePatternProblem
 * refuses patterns that leave the folder. ChooseProfile takes the extension from a profile's
 * chain, in a profiles file that FindProfilesFile looks for beside the recorder found by
 * RecorderFolder, then in the user's configuration.
 */
#include <gtest/gtest.h>

#include "scheduler/store/FileNames.h"
#include "scheduler/planning/ProfileContainer.h"
#include "scheduler/planning/RecorderCommand.h"
#include "tests/unit/scheduler/TestTimes.h"
#include "tests/unit/TemporaryFolder.h"

using namespace schedule;
using namespace std::chrono;

namespace {

// Each refused character becomes one underscore, control characters included, and a closing brace
// is replaced while an opening one stays. Leading and trailing spaces and dots are trimmed, so a
// text left empty, such as "..." or "", becomes "_".
TEST(FileNames, RefusedCharactersAreReplaced) {
    struct Case {
        const char* text;
        const char* safe;
    } cases[] = {
        {"Le journal", "Le journal"},
        {"A/B: \"C\" <d> | e? f* g\\h", "A_B_ _C_ _d_ _ e_ f_ g_h"},
        {"tab\there\nline", "tab_here_line"},
        {"{Live} }", "{Live_ _"},
        {"  ..Hidden.  ", "Hidden"},
        {"Cha\xC3\xAEne 3 \xE2\x80\x94 \xC3\xA9" "dition", "Cha\xC3\xAEne 3 \xE2\x80\x94 \xC3\xA9" "dition"},
        {"...", "_"},
        {"", "_"},
    };
    for (const Case& c : cases) EXPECT_EQ(SafeFileNamePart(c.text), c.safe) << c.text;
}

TEST(FileNames, PatternTakesChannelTitleAndLocalStart) {
    // UTC0 pins the local zone, so the start always formats as 2026-12-25 20:05.
    const ScopedTimeZone utc("UTC0");
    const TimePoint start = sys_days(year{2026} / 12 / 25) + hours(20) + minutes(5);
    // The colon in the title becomes "_" while "%" stays.
    EXPECT_EQ(FileNameFromPattern(kDefaultNamePattern, "France 2", "Le 20 h: 100% info", start, "ts"),
              "France 2 - Le 20 h_ 100% info - 2026-12-25 2005.ts");
    EXPECT_EQ(FileNameFromPattern("%Y%m%d-%title%", "x", "a/b", start, "mpg"), "20261225-a_b.mpg");
    // A slash written in the pattern makes a subfolder, but a colon written in it is replaced too:
    // "%H:%M" gives "20_05".
    EXPECT_EQ(FileNameFromPattern("%channel%/%H:%M", "x", "t", start, "avi"), "x/20_05.avi");
    // Values cannot add folders: the channel's slashes become "_" and a title of ".." becomes "_",
    // so only the pattern's own slashes remain.
    EXPECT_EQ(FileNameFromPattern("%title%/%Y/%channel%", "a/../b", "..", start, "ts"), "_/2026/a_.._b.ts");
}

// Texts are put in once: a field inside a channel name or a title stays as it is.
TEST(FileNames, PatternIsExpandedOnce) {
    const ScopedTimeZone utc("UTC0");
    const TimePoint start = sys_days(year{2026} / 12 / 25) + hours(20);
    // Were the result scanned again, the "%title%" inside the channel name would be replaced by
    // the title.
    EXPECT_EQ(FileNameFromPattern("%channel% %title%", "TV %title% %Y", "100%channel%", start, "ts"),
              "TV %title% %Y 100%channel%.ts");
}

// Names fit the file system's 255 bytes, with room for " (N)": the title is shortened
// first, on a character boundary, then the channel.
TEST(FileNames, LongNamesAreShortenedTitleFirst) {
    const ScopedTimeZone utc("UTC0");
    const TimePoint start = sys_days(year{2026} / 12 / 25) + hours(20);
    const std::string polish = "ÅÃ³" "dÅº ";  // "Łódź "
    std::string longTitle;
    for (int i = 0; i < 60; ++i) longTitle += polish;
    const std::string name = FileNameFromPattern("%channel% - %title% %Y", "TVP", longTitle, start, "ts");
    // The name leaves room for a " (99)" suffix, and the next check keeps it within sixteen bytes
    // of kMaxNameBytes.
    EXPECT_LE(name.size() + std::string(" (99)").size(), kMaxNameBytes);
    EXPECT_GE(name.size() + 10, kMaxNameBytes - 6) << "shortened no more than needed";
    EXPECT_TRUE(name.starts_with("TVP - ÅÃ³" "dÅº")) << name;
    EXPECT_TRUE(name.ends_with(" 2026.ts")) << name;
    // The title part starts after the six bytes of "TVP - " and ends before " 2026.ts".
    const std::string titlePart = name.substr(6, name.size() - 6 - std::string(" 2026.ts").size());
    ASSERT_TRUE(longTitle.starts_with(titlePart));
    // In UTF-8 a byte whose top two bits are 10 continues a character, so the first byte dropped
    // must not be one.
    EXPECT_NE(static_cast<unsigned char>(longTitle[titlePart.size()]) & 0xC0, 0x80) << "cut inside a character";
    const std::string longChannel(400, 'c');
    const std::string both = FileNameFromPattern("%channel% %title%", longChannel, "t", start, "ts");
    EXPECT_LE(both.size(), kMaxNameBytes - 6);
    EXPECT_TRUE(both.ends_with(" t.ts")) << "the title, short, stays";
}

// Only relative patterns whose segments are all non-empty and neither "." nor ".." are accepted.
TEST(FileNames, PatternsStayInsideTheFolder) {
    struct Case {
        const char* pattern;
        bool accepted;
    } cases[] = {
        {"%title%/%Y-%m-%d %H%M", true}, {"a/b/%title%", true}, {"/tmp/%title%", false},
        {"../%title%", false},           {"a/../../%title%", false}, {"a//b", false}, {"./%title%", false},
    };
    for (const Case& c : cases) EXPECT_EQ(!NamePatternProblem(c.pattern), c.accepted) << c.pattern;
}

// PS gives mpg and asfh gives asf; an empty, missing or slash-bearing mux falls back to ts.
TEST(ProfileContainer, ExtensionFollowsTheChainsMux) {
    struct Case {
        const char* chain;
        const char* extension;
    } cases[] = {
        {"sout=#duplicate{dst=std{access=file,mux=ts,dst=\"%FICHIER%\"}}", "ts"},
        {"sout=#duplicate{dst=std{access=file,mux=PS,dst=\"%FICHIER%\"}}", "mpg"},
        {"sout=#transcode{acodec=mp3}:duplicate{dst=std{access=file,mux=avi,dst=\"%FICHIER%\"}}", "avi"},
        {"sout=#duplicate{dst=std{access=file,mux=mp4}}", "mp4"},
        {"sout=#duplicate{dst=std{access=file,mux=asfh,dst=x}}", "asf"},
        {"sout=#duplicate{dst=std{access=file,mux=,dst=x}}", "ts"},
        {"sout=#duplicate{dst=std{access=file,mux=a/b,dst=x}}", "ts"},
        {"sout=#duplicate{dst=std{access=file,dst=x}}", "ts"},
    };
    for (const Case& c : cases) EXPECT_EQ(ExtensionOfChain(c.chain), c.extension) << c.chain;
}

// A profile is Known only when a file is given and names it; otherwise the extension falls back to
// mpg, not the ts of a chain without a usable mux.
TEST(ProfileContainer, ProfilesOfTheSampleFile) {
    const std::string samples = VELMORA_SOURCE_DIR "/samples/Programmations/profils.xml";
    struct Case {
        std::optional<std::string> file;
        const char* profile;
        const char* extension;
        bool known;
    } cases[] = {
        {samples, "Copie TS", "ts", true},
        {samples, "DVD MPEG-2", "mpg", true},
        {samples, "MPEG-4 demi-taille", "ts", true},
        {samples, "Audio MP3", "avi", true},
        {samples, "Inconnu", "mpg", false},
        {samples, "", "mpg", false},
        {std::nullopt, "Copie TS", "mpg", false},
    };
    for (const Case& c : cases) {
        const ProfileChoice choice = ChooseProfile(c.file, c.profile);
        EXPECT_EQ(choice.Extension, c.extension) << c.profile;
        EXPECT_EQ(choice.Known, c.known) << c.profile;
    }
}

// Paths are UTF-8 here, as the file system names them.
TEST(ProfileContainer, ProfilesInAFolderWithAccentsAreRead) {
    const TemporaryFolder folder;
    std::filesystem::create_directory(folder / "\xC3\xA9t\xC3\xA9");
    const std::string file = folder / "\xC3\xA9t\xC3\xA9/profils.xml";
    std::filesystem::copy_file(VELMORA_SOURCE_DIR "/samples/Programmations/profils.xml", file);
    const ProfileChoice choice = ChooseProfile(file, "DVD MPEG-2");
    EXPECT_TRUE(choice.Known);
    EXPECT_EQ(choice.Extension, "mpg");
}

// The recorder records with "Programmations/profils.xml" beside itself before
// the user's file: the scheduler names the file after that profile's container.
TEST(ProfileContainer, TheProfilesBesideTheRecorderItStartsComeFirst) {
    TemporaryFolder folder;
    std::filesystem::create_directories(folder / "opt/Programmations");
    std::filesystem::create_directories(folder / "conf/velmora");
    std::filesystem::create_directories(folder / "links");
    // The recorder lies in opt and is reached on PATH only through a symbolic link, so
    // RecorderFolder must follow the link to the real folder.
    const std::string recorder = folder.Write("opt/velmora-recorder", "#!/bin/sh\n");
    std::filesystem::permissions(recorder, std::filesystem::perms::owner_all);
    std::filesystem::create_symlink(recorder, folder / "links/velmora-recorder");
    folder.Write("conf/velmora/profils.xml", "<profil nom=\"HD\" enc=\"ts\"></profil>");
    const std::string beside = folder.Write("opt/Programmations/profils.xml", "<profil nom=\"HD\" enc=\"avi\"></profil>");
    // The first PATH entry does not exist; XDG_CONFIG_HOME points at conf, whose file gives HD
    // another container.
    const std::string conf = folder / "conf", path = "/nowhere:" + folder / "links";
    const auto environment = [&](const char* name) -> const char* {
        if (std::string_view(name) == "XDG_CONFIG_HOME") return conf.c_str();
        return std::string_view(name) == "PATH" ? path.c_str() : nullptr;
    };

    // The folder is canonical with a trailing slash, whether the recorder is given by name or by
    // its link's path; a name found nowhere, or an empty one, gives "".
    const std::string recorderFolder = RecorderFolder("velmora-recorder", environment);
    EXPECT_EQ(recorderFolder, std::filesystem::canonical(folder / "opt").string() + "/");
    EXPECT_EQ(RecorderFolder(folder / "links/velmora-recorder", environment), recorderFolder);
    EXPECT_EQ(RecorderFolder("velmora-absent", environment), "");
    EXPECT_EQ(RecorderFolder("", environment), "");

    // With no file given, the one beside the recorder wins, so HD records as avi; without a
    // recorder folder the XDG file is found, and a file given is returned as it is.
    const std::optional<std::string> found = FindProfilesFile("", recorderFolder, environment);
    ASSERT_TRUE(found);
    EXPECT_EQ(std::filesystem::canonical(*found), std::filesystem::canonical(beside));
    EXPECT_EQ(ChooseProfile(found, "HD").Extension, "avi");
    EXPECT_EQ(FindProfilesFile("", "", environment), folder / "conf/velmora/profils.xml");
    EXPECT_EQ(FindProfilesFile("/x/profils.xml", recorderFolder, environment), "/x/profils.xml");
}

// Without XDG_CONFIG_HOME, profiles are looked for under HOME/.config/velmora.
TEST(ProfileContainer, AHomeWhoseNameWindows1252LacksStillHasItsProfiles) {
    TemporaryFolder folder;
    const std::string home = folder / "\xC5\x81\xC3\xB3" "d\xC5\xBA";  // Łódź
    std::filesystem::create_directories(home + "/.config/velmora");
    const std::string profiles = home + "/.config/velmora/profils.xml";
    WriteBytes(profiles, "<profil nom=\"T\xE9l\xE9\" enc=\"ts\"></profil>");  // Télé, in Windows-1252
    const auto environment = [&](const char* name) -> const char* {
        return std::string_view(name) == "HOME" ? home.c_str() : nullptr;
    };
    const std::optional<std::string> found = FindProfilesFile("", "", environment);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, profiles);
    // The file's profile name is in Windows-1252, yet the UTF-8 name matches it, so the text is
    // converted before names are compared.
    EXPECT_TRUE(ChooseProfile(found, "T\xC3\xA9l\xC3\xA9").Known);
    EXPECT_EQ(ChooseProfile(found, "T\xC3\xA9l\xC3\xA9").Extension, "ts");
}

}  // namespace
