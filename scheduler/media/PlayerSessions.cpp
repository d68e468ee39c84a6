/*
 * Keeps one helper process for each Key being watched, writing into its own folder under folder_
 * that is named by a random hex name. Open starts or shares a player, and Open and FileOf refresh
 * its LastAsked, so a page keeps its player alive by fetching its files. EndIdle ends idle players
 * and later forgets them. Every method but the destructor holds mutex_ while it touches players_.
 */
#include "scheduler/media/PlayerSessions.h"

#include <random>

#include "scheduler/media/PlaybackPlan.h"
#include "scheduler/platform/PrivateFiles.h"
#include "scheduler/usecases/Refusal.h"

namespace schedule::media {

namespace {

// A name no one guesses: 128 random bits in hexadecimal.
std::string NewPlayerName() {
    std::random_device random;
    static const char kHex[] = "0123456789abcdef";
    std::string name;
    for (int i = 0; i < 32; ++i) name += kHex[random() & 15];
    return name;
}

}  // namespace

PlayerSessions::PlayerSessions(HelperPrograms& helpers, std::filesystem::path folder, std::chrono::seconds idleLimit)
    : helpers_(helpers), folder_(std::move(folder)), idleLimit_(idleLimit) {}

PlayerSessions::~PlayerSessions() {
    for (auto& [name, player] : players_) EndPlayer(name, player, "serve stopped");
}

// Expects mutex_ held, and only Open calls it. It also drops the handle of any helper that has
// exited, so a finished ffmpeg no longer takes one of the `most` slots.
int64_t PlayerSessions::RunningCount() {
    int64_t running = 0;
    for (auto& [name, player] : players_) {
        if (player.Helper && !helpers_.Running(*player.Helper)) player.Helper.reset();
        if (player.Helper) ++running;
    }
    return running;
}

std::string PlayerSessions::Open(const PlayerRequest& request, int64_t most, Steady now) {
    const std::lock_guard lock(mutex_);
    // Only a player of the same Key that has not ended is shared. An ended one is never revived: a
    // new player with a new name is started instead.
    for (auto& [name, player] : players_)
        if (player.Key == request.Key && player.Ended.empty()) {
            player.LastAsked = now;
            return name;
        }
    if (RunningCount() >= most)
        throw Refusal(RefusalKind::WrongState, {"refusal.every-player-busy", {{"most", std::to_string(most)}}});
    const std::string name = NewPlayerName();
    const std::filesystem::path folder = folder_ / name;
    MakePrivateFolders(folder.string());
    // Since uses wall-clock time for LiveViews, while LastAsked uses the steady clock for the idle
    // checks.
    Player player{request.Key, request.LiveChannel, std::chrono::system_clock::now(), std::nullopt, "", now};
    // If the helper fails to start, the folder just made is removed and the error passed on, so
    // players_ gets no entry.
    try {
        player.Helper = helpers_.Start(request.Helper(folder.string()));
    } catch (...) {
        std::filesystem::remove_all(folder);
        throw;
    }
    players_.emplace(name, std::move(player));
    return name;
}

std::filesystem::path PlayerSessions::FileOf(const std::string& name, const std::string& file, Steady now) {
    const std::lock_guard lock(mutex_);
    const auto found = players_.find(name);
    // Only file names ffmpeg writes are accepted, and none of them holds a path separator, so the
    // joined path stays inside the player's folder.
    if (found == players_.end() || !IsPlayerFileName(file)) throw Refusal(RefusalKind::NotFound, {"refusal.no-player-file"});
    if (!found->second.Ended.empty()) throw Refusal(RefusalKind::WrongState, Verbatim(found->second.Ended));
    found->second.LastAsked = now;
    return folder_ / name / file;
}

PlayerSessions::Status PlayerSessions::StatusOf(const std::string& name) {
    const std::lock_guard lock(mutex_);
    const auto found = players_.find(name);
    if (found == players_.end()) throw Refusal(RefusalKind::NotFound, {"refusal.no-player"});
    Player& player = found->second;
    // Reaps an exited helper, as RunningCount does, but leaves LastAsked alone, so polling the
    // status alone does not keep a player alive.
    if (player.Helper && !helpers_.Running(*player.Helper)) player.Helper.reset();
    return {player.Helper.has_value(), player.Ended};
}

// The entry stays in players_ with Ended set, so that FileOf and StatusOf can still report why it
// ended.
void PlayerSessions::EndPlayer(const std::string& name, Player& player, const std::string& why) {
    if (player.Helper) helpers_.Stop(*player.Helper);
    player.Helper.reset();
    player.Ended = why;
    std::error_code ignored;  // a folder already gone is what was wanted
    std::filesystem::remove_all(folder_ / name, ignored);
}

void PlayerSessions::End(const std::string& name, const std::string& why) {
    const std::lock_guard lock(mutex_);
    const auto found = players_.find(name);
    // A player that has already ended keeps its first reason.
    if (found != players_.end() && found->second.Ended.empty()) EndPlayer(name, found->second, why);
}

void PlayerSessions::EndIdle(Steady now) {
    const std::lock_guard lock(mutex_);
    // Runs in two stages. An idle running player is ended and its LastAsked set to now; once it is
    // idle again, it is erased. With a 60 s limit and a last request at t=0, a sweep at t=70 ends
    // it and one at t=130 erases it.
    for (auto entry = players_.begin(); entry != players_.end();) {
        if (now - entry->second.LastAsked < idleLimit_) {
            ++entry;
            continue;
        }
        // An ended player is kept one idle time more, to say why to a page that asks.
        if (!entry->second.Ended.empty()) {
            entry = players_.erase(entry);
            continue;
        }
        EndPlayer(entry->first, entry->second, "no one watched it for a while");
        entry->second.LastAsked = now;
        ++entry;
    }
}

std::vector<LiveView> PlayerSessions::LiveViews() {
    const std::lock_guard lock(mutex_);
    std::vector<LiveView> views;
    for (const auto& [name, player] : players_)
        if (player.LiveChannel && player.Ended.empty()) views.push_back({name, *player.LiveChannel, player.Since});
    return views;
}

}  // namespace schedule::media
