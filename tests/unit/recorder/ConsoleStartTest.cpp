/*
 * Tests StartFromCommandLine, which reads the arguments and loads the profile list into the
 * TVMOListeProfils it is given. It then either answers at once (help, version, listing) or returns
 * the order with option lines built from the chosen profile. The fixture gives each test a folder
 * of its own, with bin as the program folder and conf as XDG_CONFIG_HOME, supplied through a
 * lookup function instead of the real environment. When a profile list is read, the first printed
 * line names its path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "recorder/console/ConsoleOrder.h"
#include "recorder/console/ConsoleStart.h"
#include "recorder/console/OptionOrder.h"
#include "recorder/uVelmoraProfils.h"

namespace {

// Two profiles in UTF-8, one with a transcode (vcodec, vdeb) and one with a mux only; the listing
// test shows each turned into its sout chain.
const char kProfiles[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<profil nom=\"Copie TS\" enc=\"ts\" zoom=\"1\"/>\n"
    "<profil nom=\"\xC3\x89t\xC3\xA9\" enc=\"ps\" vcodec=\"mp2v\" vdeb=\"4000\" zoom=\"1\"/>\n";  // not written form

// A program folder and a user's configuration folder of their own, and a
// profile list to load.
class ConsoleStartTest : public testing::Test {
protected:
    void SetUp() override {
        // The folder is named after the running test so no two tests share it, and TearDown
        // removes it whatever the outcome.
        root_ = std::filesystem::temp_directory_path() /
                ("velmora-start-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(root_ / "bin");
        std::filesystem::create_directories(root_ / "conf" / "velmora");
        configHome_ = (root_ / "conf").string();
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::string WriteProfiles(const std::filesystem::path& relative) const {
        // Written in binary mode so the bytes are exactly those of kProfiles; the temporary stream
        // closes, flushing the file, before the path is returned.
        std::ofstream(root_ / relative, std::ios::binary) << kProfiles;
        return (root_ / relative).string();
    }
    ConsoleStart Start(const std::vector<std::string>& arguments) {
        out_.str("");
        return StartFromCommandLine(arguments, (root_ / "bin").string() + "/",
                                    [this](const char* name) {
                                        // Only XDG_CONFIG_HOME gets an answer and every other name
                                        // reads as unset. configHome_ is read on each call, so a
                                        // test may change it between starts.
                                        return std::string(name) == "XDG_CONFIG_HOME" ? configHome_.c_str() : nullptr;
                                    },
                                    out_, profiles_);
    }

    std::filesystem::path root_;
    std::string configHome_;
    std::ostringstream out_;
    TVMOListeProfils profiles_;
};

TEST_F(ConsoleStartTest, SaysWhichProfilesItUsesAndComposesTheOptions) {
    const std::string path = WriteProfiles("conf/velmora/profils.xml");
    const ConsoleStart start = Start({"--mrl", "udp://@239.0.0.1:1234", "--file", "/srv/\xC3\xA9t\xC3\xA9.mpg",
                                      "--profile", "\xC3\x89t\xC3\xA9", "--port", "554"});
    EXPECT_FALSE(start.Answered);
    EXPECT_EQ(out_.str(), "Profils : " + path + "\n");
    EXPECT_EQ(start.Order.Mrl, "udp://@239.0.0.1:1234");
    // The profile's vcodec and vdeb become a transcode step before the file output, with vdeb
    // written as vb, and its enc gives the mux.
    EXPECT_EQ(start.OptionLines.front(),
              "sout=#transcode{vcodec=mp2v,vb=4000}:duplicate{dst=std{access=file,mux=ps,dst=\"/srv/\xC3\xA9t\xC3\xA9.mpg\"}}");
    EXPECT_EQ(start.OptionLines.back(), "rtp-client-port=554");
    EXPECT_EQ(start.Warning, "");
    // Written back at the end, as the Windows recorder does with its own.
    EXPECT_EQ(profiles_.FileName, path);
}

// profils.xml stays in Windows-1252; the order's texts, and so the chain, are UTF-8.
TEST_F(ConsoleStartTest, AUtf8ProfileNameFindsItsWindows1252ProfileAndTheFileNameKeepsItsCharacters) {
    // A raw Windows-1252 name with no XML declaration; the UTF-8 --profile must still match it.
    std::ofstream(root_ / "conf/velmora/profils.xml", std::ios::binary)
        << "<profil nom=\"T\xE9l\xE9 \x80\" enc=\"ts\" zoom=\"1\"></profil>\r\n";
    const ConsoleStart start = Start({"--mrl", "udp://@239.0.0.1:1234", "--file", "/srv/TVP \xC5\x81\xC3\xB3" "d\xC5\xBA.ts",
                                      "--profile", "T\xC3\xA9l\xC3\xA9 \xE2\x82\xAC"});
    EXPECT_EQ(start.Warning, "");
    EXPECT_EQ(start.OptionLines.front(),
              "sout=#duplicate{dst=std{access=file,mux=ts,dst=\"/srv/TVP \xC5\x81\xC3\xB3" "d\xC5\xBA.ts\"}}");
    EXPECT_EQ(profiles_.Profils.front()->nom, "T\xE9l\xE9 \x80") << "written back as it was read";

    const ConsoleStart other = Start({"--mrl", "x", "--file", "y", "--profile", "T\xC3\xA9l\xC3\xA9 \xC5\x81"});
    EXPECT_NE(other.Warning, "") << "a character the file cannot hold names no profile of it";
}

TEST_F(ConsoleStartTest, AnUnknownProfileIsToldAndTheDefaultChainServes) {
    WriteProfiles("conf/velmora/profils.xml");
    const ConsoleStart start =
        Start({"--mrl", "udp://@239.0.0.1:1234", "--file", "a.mpg", "--profile", "T\xC3\xA9l\xC3\xA9"});
    EXPECT_EQ(start.Warning, "Profil \xC2\xAB T\xC3\xA9l\xC3\xA9 \xC2\xBB introuvable : "
                             "la cha\xC3\xAEne par d\xC3\xA9" "faut est utilis\xC3\xA9" "e.");
    // The default chain has mux=PS in capitals, unlike a profile's own enc.
    EXPECT_EQ(start.OptionLines.front(), "sout=#duplicate{dst=std{access=file,mux=PS,dst=\"a.mpg\"}}");
}

TEST_F(ConsoleStartTest, LaunchParametersFindTheProfilesBesideTheProgramFirst) {
    WriteProfiles("conf/velmora/profils.xml");
    // The profils.xml in Programmations beside the program takes precedence over the one in the
    // configuration folder when launch parameters are used.
    std::filesystem::create_directories(root_ / "bin" / "Programmations");
    const std::string besideProgram = WriteProfiles("bin/Programmations/profils.xml");
    const ConsoleStart start = Start({"ENR_FILENAME=612E7473", "ENR_PROFILE=436F706965205453"});
    EXPECT_EQ(out_.str(), "Profils : " + besideProgram + "\n");
    EXPECT_EQ(start.OptionLines.front(),
              "sout=#duplicate{dst=std{access=file,mux=ts,dst=\"a.ts\"}}");
}

TEST_F(ConsoleStartTest, ListsEachProfileWithItsChain) {
    const std::string path = WriteProfiles("profiles.xml");
    // --profiles names the file outright; the listing prints %FICHIER% where the file name would
    // go, and ends with the default chain.
    const ConsoleStart start = Start({"--list-profiles", "--profiles", path});
    EXPECT_TRUE(start.Answered);
    EXPECT_EQ(out_.str(), "Profils : " + path +
                              "\n"
                              "\"Copie TS\"     sout=#duplicate{dst=std{access=file,mux=ts,dst=\"%FICHIER%\"}}\n"
                              "\"\xC3\x89t\xC3\xA9\"          sout=#transcode{vcodec=mp2v,vb=4000}:duplicate{dst=std{"
                              "access=file,mux=ps,dst=\"%FICHIER%\"}}\n"
                              "(sans profil)  sout=#duplicate{dst=std{access=file,mux=PS,dst=\"%FICHIER%\"}}\n");
    // Unlike a recording start, a listing keeps no profiles for writing back.
    EXPECT_TRUE(profiles_.Profils.empty());
}

TEST_F(ConsoleStartTest, HelpAndVersionAreAnswered) {
    EXPECT_TRUE(Start({"--help"}).Answered);
    // --help prints exactly OptionUsage() and nothing more, not even a Profils line.
    EXPECT_EQ(out_.str(), OptionUsage());
    EXPECT_TRUE(Start({"--version"}).Answered);
    // The pattern checks the shape, a program name and three dotted numbers, not a particular
    // version.
    EXPECT_TRUE(std::regex_match(out_.str(), std::regex("velmora-recorder \\d+\\.\\d+\\.\\d+\n"))) << out_.str();
}

// Paths reach the program in UTF-8, as the file system names them.
TEST_F(ConsoleStartTest, ProfilesInAFolderWithAccentsAreFoundNamedOrLookedFor) {
    std::filesystem::create_directories(root_ / "\xC3\xA9t\xC3\xA9" / "velmora");
    const std::string named = WriteProfiles("\xC3\xA9t\xC3\xA9/velmora/profils.xml");
    EXPECT_TRUE(Start({"--list-profiles", "--profiles", named}).Answered);
    EXPECT_TRUE(out_.str().starts_with("Profils : " + named + "\n")) << out_.str();

    configHome_ = (root_ / "\xC3\xA9t\xC3\xA9").string();
    const ConsoleStart start = Start({"--mrl", "x", "--file", "y", "--profile", "Copie TS"});
    EXPECT_EQ(out_.str(), "Profils : " + named + "\n");
    EXPECT_EQ(start.Warning, "");
}

TEST_F(ConsoleStartTest, ANamedProfilesFileMustExist) {
    const std::string missing = (root_ / "absent.xml").string();
    // ADD_FAILURE catches a start that returns instead of throwing; the BadOrder message must name
    // the option and the missing path.
    try {
        Start({"--mrl", "x", "--file", "y", "--profiles", missing});
        ADD_FAILURE() << "accepted";
    } catch (const BadOrder& error) {
        EXPECT_EQ(std::string(error.what()), "--profiles : " + missing + " n'existe pas");
    }
}

}  // namespace
