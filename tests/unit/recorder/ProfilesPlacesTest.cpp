/*
 * Checks where profile lists and playlists are looked for. ProfilesPlaces lists candidate profile
 * files in order: beside the program, then the user's configuration folder, then a fixed system
 * path. FindProfilesFile takes a named file, or else the first candidate that exists, and says
 * whether it may be written back. PlaylistFolder picks a folder for playlists. All of them read
 * the environment only through an EnvironmentLookup, so each test supplies its own variables.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "common/ProfilesPlaces.h"
#include "recorder/console/PlaylistFolder.h"

namespace {

using Variables = std::map<std::string, std::string>;

// The map is captured by value, so the c_str() pointers handed back stay valid as long as the
// lookup lives. An unset name gives nullptr.
EnvironmentLookup Environment(const Variables& variables) {
    return [variables](const char* name) -> const char* {
        auto found = variables.find(name);
        return found == variables.end() ? nullptr : found->second.c_str();
    };
}

// A program folder of its own, removed at the end.
class PlacesInFolders : public testing::Test {
protected:
    void SetUp() override {
        // A folder named after the running test keeps tests apart; TearDown removes it whole.
        root_ = std::filesystem::temp_directory_path() /
                ("velmora-places-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(root_ / "bin");
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::string Bin() const { return (root_ / "bin").string() + "/"; }
    std::string MakeProfiles(const std::filesystem::path& relative) const {
        std::filesystem::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << "<profil nom=\"TS\" enc=\"ts\"/>";
        return (root_ / relative).string();
    }

    std::filesystem::path root_;
};

TEST(ProfilesPlaces, BesideTheProgramThenTheUsersThenTheSystems) {
    struct Case {
        Variables variables;
        const char* userPlace;  // null when there is none
    } cases[] = {
        {{}, nullptr},
        {{{"HOME", "/home/ana"}}, "/home/ana/.config/velmora/profils.xml"},
        {{{"HOME", "/home/ana/"}, {"XDG_CONFIG_HOME", "/srv/conf"}}, "/srv/conf/velmora/profils.xml"},
        {{{"HOME", "/home/ana"}, {"XDG_CONFIG_HOME", ""}}, "/home/ana/.config/velmora/profils.xml"},
        {{{"HOME", "/home/ana"}, {"XDG_CONFIG_HOME", "conf"}}, "/home/ana/.config/velmora/profils.xml"},
        {{{"HOME", "ana"}}, nullptr},
    };
    // The user place comes from XDG_CONFIG_HOME when that is an absolute path. Otherwise it comes
    // from HOME plus .config when HOME is absolute. An empty or relative value is passed over, and
    // a relative HOME gives no user place at all.
    for (const Case& c : cases) {
        std::vector<std::string> expected = {"/opt/velmora/Programmations/profils.xml"};
        if (c.userPlace) expected.push_back(c.userPlace);
        expected.push_back("/etc/velmora/profils.xml");
        EXPECT_EQ(ProfilesPlaces("/opt/velmora/", Environment(c.variables)), expected)
            << (c.userPlace ? c.userPlace : "no user place");
    }
}

TEST(ProfilesPlaces, NothingBesideARecorderThatIsNotKnown) {
    // With no program folder known, only the system place is left.
    EXPECT_EQ(ProfilesPlaces("", Environment({})), std::vector<std::string>{"/etc/velmora/profils.xml"});
}

TEST_F(PlacesInFolders, TheNamedFileElseTheFirstThatExists) {
    const Variables variables = {{"XDG_CONFIG_HOME", (root_ / "conf").string()}};
    const std::string users = MakeProfiles("conf/velmora/profils.xml");
    // With only the user's file present, it is found and may be written back. Once a file exists
    // beside the program it is preferred, and a named path is taken over both.
    std::optional<ProfilesFile> found = FindProfilesFile("", Bin(), Environment(variables));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Path, users);
    EXPECT_TRUE(found->WriteBack);

    const std::string besideProgram = MakeProfiles("bin/Programmations/profils.xml");
    found = FindProfilesFile("", Bin(), Environment(variables));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Path, besideProgram);

    found = FindProfilesFile("/srv/profils.xml", Bin(), Environment(variables));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Path, "/srv/profils.xml");
}

TEST(ProfilesPlaces, OnlyTheSystemsProfilesStayUnwritten) {
    // Write-back is refused only for the system place.
    EXPECT_FALSE(NamedProfilesFile("/etc/velmora/profils.xml").WriteBack);
    EXPECT_TRUE(NamedProfilesFile("/home/ana/profils.xml").WriteBack);
}

TEST_F(PlacesInFolders, PlaylistsGoBesideTheProgramElseToTheRuntimeOrTemporaryFolder) {
    struct Case {
        Variables variables;
        const char* folder;
    } cases[] = {
        {{{"XDG_RUNTIME_DIR", "/run/user/1000"}, {"TMPDIR", "/var/tmp"}}, "/run/user/1000/"},
        {{{"XDG_RUNTIME_DIR", "run"}, {"TMPDIR", "/var/tmp/"}}, "/var/tmp/"},
        {{{"TMPDIR", ""}}, "/tmp/"},
        {{}, "/tmp/"},
    };
    // XDG_RUNTIME_DIR is used when absolute, else a non-empty TMPDIR, else /tmp, and each answer
    // ends with a slash. A Listes folder beside the program comes first once it exists.
    for (const Case& c : cases) EXPECT_EQ(PlaylistFolder(Bin(), Environment(c.variables)), c.folder) << c.folder;

    std::filesystem::create_directories(root_ / "bin" / "Listes");
    EXPECT_EQ(PlaylistFolder(Bin(), Environment(cases[0].variables)), Bin() + "Listes/");
}

}  // namespace
