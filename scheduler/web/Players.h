// The page's players: a recording played, finished or still recording, and a channel watched
// live, each prepared by ffmpeg as HLS into serve's private temporary folder; live views hold
// a tuner under max-parallel and give way to recordings that become due.
#pragma once

#include <SQLiteCpp/Database.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "scheduler/media/PlaybackPlan.h"
#include "scheduler/media/PlayerSessions.h"
#include "scheduler/platform/HelperPrograms.h"

namespace schedule::web {

struct PlayerOptions {
    std::filesystem::path Folder;  // serve's own, of the owner alone
    std::string Ffmpeg = "ffmpeg", Ffprobe = "ffprobe";
    std::chrono::seconds IdleLimit{60};
    // How long before a recording's start a live view in its way ends.
    std::chrono::seconds LiveGivesWayAhead{15};
};

class Players {
public:
    // `reader` lends a connection to the database for the checks made in the background.
    Players(PlayerOptions options, std::unique_ptr<HelperPrograms> helpers,
            std::function<void(const std::function<void(SQLite::Database&)>&)> reader);
    ~Players();
    Players(const Players&) = delete;
    Players& operator=(const Players&) = delete;

    // Starts (or joins) the player of a recording that has a file: {"player": name, "playlist":
    // address, "growing": still recording, "live": a live view, "transcoded": whether its video or sound is encoded
    // again}. The database is read before the slow work, not held through it.
    nlohmann::json PlayRecording(int64_t recording);
    // Starts (or joins) the live view of a channel, refused when every tuner is busy.
    nlohmann::json WatchChannel(int64_t channel);
    // The path of a player's file, asked by the page's player.
    std::filesystem::path FileOf(const std::string& player, const std::string& file);
    // {"running": ..., "ended": why it was ended, if it was}.
    nlohmann::json StatusOf(const std::string& player);
    void Close(const std::string& player);

private:
    using Reading = std::function<void(const std::function<void(SQLite::Database&)>&)>;
    media::PlaybackPlan Probe(const std::string& input, std::optional<int> descriptor);
    nlohmann::json Start(media::PlayerRequest request, const media::PlaybackPlan& plan, const std::string& input,
                         std::optional<int> descriptor, media::PlaylistForm form);
    int64_t MostPlayers();
    void Watch(std::stop_token stop);
    void EndLiveViewsInTheWay(SQLite::Database& database);

    PlayerOptions options_;
    std::unique_ptr<HelperPrograms> helpers_;
    Reading reader_;
    media::PlayerSessions sessions_;
    std::mutex liveStarts_;  // a live view's check and start, one at a time
    std::mutex waiting_;
    std::condition_variable_any wake_;
    std::jthread watcher_;
};

}  // namespace schedule::web
