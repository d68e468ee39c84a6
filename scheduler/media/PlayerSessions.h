// The players serve runs for the page: one ffmpeg writing HLS into a folder of its own for
// each recording or channel watched, shared by every tab that watches it, bounded in number,
// and ended with its folder when no one has asked it for anything for a while.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "scheduler/platform/HelperPrograms.h"

namespace schedule::media {

using Steady = std::chrono::steady_clock::time_point;

struct PlayerRequest {
    std::string Key;                     // what is played: one player for each
    std::optional<int64_t> LiveChannel;  // a live view of this channel holds a tuner
    // The helper that writes the player's files into the folder it is given.
    std::function<HelperStart(const std::string& folder)> Helper;
};

struct LiveView {
    std::string Player;
    int64_t Channel;
    std::chrono::system_clock::time_point Since;
};

class PlayerSessions {
public:
    // Players' folders go under `folder` (made 0700), each named by serve.
    PlayerSessions(HelperPrograms& helpers, std::filesystem::path folder, std::chrono::seconds idleLimit);
    ~PlayerSessions();
    PlayerSessions(const PlayerSessions&) = delete;
    PlayerSessions& operator=(const PlayerSessions&) = delete;

    // The name of the player of request.Key, started when none runs. Refused (Refusal) when
    // `most` players already run.
    std::string Open(const PlayerRequest& request, int64_t most, Steady now);
    // The path of a player's file, which keeps the player going; refused (Refusal NotFound)
    // for a name of no player or a file name ffmpeg does not write, with why a player that
    // was ended says.
    std::filesystem::path FileOf(const std::string& player, const std::string& file, Steady now);
    // Whether its helper still runs; why it was ended when it was.
    struct Status {
        bool Running = false;
        std::string Ended;
    };
    Status StatusOf(const std::string& player);
    // Ends a player now, saying why to those who ask.
    void End(const std::string& player, const std::string& why);
    // Ends the players no one asked anything for longer than the idle limit, and removes their folders.
    void EndIdle(Steady now);
    std::vector<LiveView> LiveViews();

private:
    struct Player {
        std::string Key;
        std::optional<int64_t> LiveChannel;
        std::chrono::system_clock::time_point Since;
        std::optional<HelperHandle> Helper;  // none once ended
        std::string Ended;
        Steady LastAsked;
    };
    int64_t RunningCount();
    void EndPlayer(const std::string& name, Player& player, const std::string& why);

    HelperPrograms& helpers_;
    std::filesystem::path folder_;
    std::chrono::seconds idleLimit_;
    std::mutex mutex_;
    std::map<std::string, Player> players_;
};

}  // namespace schedule::media
