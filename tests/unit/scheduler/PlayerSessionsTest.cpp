// The page's players: bounded in number apart from the recordings, shared by those who watch
// the same thing, and ended with their folder when no one asks them for anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "scheduler/media/PlayerSessions.h"
#include "scheduler/usecases/Refusal.h"
#include "tests/unit/TemporaryFolder.h"

using namespace schedule;
using schedule::media::PlayerRequest;
using schedule::media::Steady;

namespace {

// Helpers that run until stopped or told they ended.
class FakeHelpers final : public HelperPrograms {
public:
    HelperHandle Start(const HelperStart& start) override {
        started.push_back(start);
        running[++last] = true;
        return last;
    }
    bool Running(HelperHandle helper) override { return running[helper]; }
    void Stop(HelperHandle helper) override {
        running[helper] = false;
        ++stops;
    }
    std::optional<std::string> Output(const HelperStart&, std::chrono::milliseconds) override { return std::nullopt; }

    std::vector<HelperStart> started;
    std::map<HelperHandle, bool> running;
    HelperHandle last = 0;
    int stops = 0;
};

constexpr std::chrono::seconds kIdle{60};
const Steady kStart{};

PlayerRequest Request(const std::string& key, std::optional<int64_t> channel = std::nullopt) {
    return {key, channel, [](const std::string& folder) { return HelperStart{"ffmpeg", {folder}, "/dev/null", {}}; }};
}

// Players in a folder of their own, with helpers that stand in for ffmpeg.
class PlayerSessions : public ::testing::Test {
protected:
    TemporaryFolder folder;
    FakeHelpers helpers;
    const std::filesystem::path root = folder / "players";
    media::PlayerSessions players{helpers, root, kIdle};
};

TEST_F(PlayerSessions, AtMostTheSettingsNumberRunAtOnce) {
    players.Open(Request("recording 1"), 2, kStart);
    players.Open(Request("recording 2"), 2, kStart);
    EXPECT_THROW(players.Open(Request("recording 3"), 2, kStart), Refusal);
    EXPECT_EQ(helpers.started.size(), 2u);
    // One that finished its work holds no place any more; its files stay to be played.
    helpers.running[1] = false;
    EXPECT_NO_THROW(players.Open(Request("recording 3"), 2, kStart));
    EXPECT_EQ(helpers.started.size(), 3u);
}

TEST_F(PlayerSessions, WatchersOfTheSameThingShareOnePlayer) {
    const std::string first = players.Open(Request("recording 1"), 1, kStart);
    EXPECT_EQ(players.Open(Request("recording 1"), 1, kStart), first) << "not refused: it is the same player";
    EXPECT_EQ(helpers.started.size(), 1u);
    EXPECT_EQ(first.size(), 32u);
    EXPECT_NE(players.Open(Request("recording 1"), 2, kStart), players.Open(Request("recording 2"), 2, kStart));
    // Its folder is serve's, named by serve, of the owner alone.
    const std::filesystem::path made = root / first;
    EXPECT_EQ(helpers.started[0].Arguments, std::vector<std::string>{made.string()});
    EXPECT_EQ(std::filesystem::status(made).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_all);
}

TEST_F(PlayerSessions, ThoseNoOneAsksForAreEndedWithTheirFolder) {
    const std::string watched = players.Open(Request("recording 1"), 2, kStart);
    const std::string left = players.Open(Request("live 4", 4), 2, kStart);
    players.FileOf(watched, "index.m3u8", kStart + std::chrono::seconds(50));
    players.EndIdle(kStart + std::chrono::seconds(70));
    EXPECT_TRUE(helpers.running[1]) << "asked 20 s ago";
    EXPECT_FALSE(helpers.running[2]);
    EXPECT_FALSE(std::filesystem::exists(root / left));
    EXPECT_TRUE(std::filesystem::exists(root / watched));
    EXPECT_TRUE(players.LiveViews().empty());
    EXPECT_EQ(players.StatusOf(left).Ended, "no one watched it for a while");
    EXPECT_THROW(players.FileOf(left, "index.m3u8", kStart + std::chrono::seconds(71)), Refusal);
    // What ended is forgotten an idle time later; a new watcher gets a new player.
    players.EndIdle(kStart + std::chrono::seconds(200));
    EXPECT_THROW(players.StatusOf(left), Refusal);
    EXPECT_NE(players.Open(Request("live 4", 4), 2, kStart + std::chrono::seconds(200)), left);
}

TEST_F(PlayerSessions, AViewEndedForARecordingSaysWhyAndFreesItsPlace) {
    const std::string live = players.Open(Request("live 4", 4), 1, kStart);
    ASSERT_EQ(players.LiveViews().size(), 1u);
    EXPECT_EQ(players.LiveViews()[0].Channel, 4);
    players.End(live, "a recording needs the tuner");
    EXPECT_EQ(helpers.stops, 1);
    EXPECT_EQ(players.StatusOf(live).Ended, "a recording needs the tuner");
    try {
        players.FileOf(live, "index.m3u8", kStart);
        ADD_FAILURE() << "an ended player's files are not served";
    } catch (const Refusal& refusal) {
        EXPECT_STREQ(refusal.what(), "a recording needs the tuner");
    }
    EXPECT_NO_THROW(players.Open(Request("recording 1"), 1, kStart));
}

TEST_F(PlayerSessions, NamesNotServed) {
    const std::string name = players.Open(Request("recording 1"), 1, kStart);
    for (const char* file : {"../schedule.db", "ffmpeg.errors", "segment-1.m4s"})
        EXPECT_THROW(players.FileOf(name, file, kStart), Refusal) << file;
    EXPECT_THROW(players.FileOf(std::string(32, '0'), "index.m3u8", kStart), Refusal);
    EXPECT_EQ(players.FileOf(name, "segment-00001.m4s", kStart), root / name / "segment-00001.m4s");
}

}  // namespace
