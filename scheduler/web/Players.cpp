/*
 * Starts and tracks browser players. A recorded file or a channel's broadcast is probed by
 * ffprobe, then packaged by ffmpeg into a playlist inside a session that sessions_ owns.
 * PlayRecording and WatchChannel read the database through reader_, get a plan from Probe and hand
 * it to Start, which waits for the first playlist. Every couple of seconds a watcher thread ends
 * idle sessions and any live view whose tuner a coming recording needs.
 */
#include "scheduler/web/Players.h"

#include <iostream>

#include "scheduler/planning/Conflicts.h"
#include "scheduler/store/ChannelStore.h"
#include "scheduler/store/RecordingStore.h"
#include "scheduler/store/Settings.h"
#include "scheduler/usecases/Refusal.h"
#include "scheduler/web/ServedFile.h"
#include "scheduler/web/WebQueries.h"

namespace schedule::web {

using nlohmann::json;

namespace {

// What a helper reads when it is handed the file checked (descriptor 3).
constexpr const char* kHandedFile = "/dev/fd/3";
// The time limit handed to helpers_->Output for one ffprobe run in Probe.
constexpr std::chrono::milliseconds kProbeLimit{15000};
// How long a start waits for ffmpeg's first playlist, which the player loads first.
constexpr std::chrono::seconds kFirstPlaylistWait{30};
constexpr std::chrono::seconds kWatchEvery{2};

// The addresses ffmpeg may open for a live view: a broadcast, never a file of the machine.
bool IsWatchableAddress(const std::string& address) {
    for (const char* scheme : {"http://", "https://", "udp://", "rtp://", "rtsp://"})
        if (address.rfind(scheme, 0) == 0) return true;
    return false;
}

}  // namespace

Players::Players(PlayerOptions options, std::unique_ptr<HelperPrograms> helpers, Reading reader)
    : options_(std::move(options)), helpers_(std::move(helpers)), reader_(std::move(reader)),
      sessions_(*helpers_, options_.Folder, options_.IdleLimit),
      watcher_([this](std::stop_token stop) { Watch(stop); }) {}

// The watcher's wait takes the stop token, so the stop request ends it without waiting out
// kWatchEvery.
Players::~Players() {
    watcher_.request_stop();
    wake_.notify_all();
}

// Read afresh on each start, so a changed max-transcodes setting holds for the next player.
int64_t Players::MostPlayers() {
    int64_t most = 0;
    reader_([&](SQLite::Database& database) { most = ReadNumberSetting(database, "max-transcodes"); });
    return most;
}

// ffprobe's errors go to ffprobe.errors in the players' folder, and that path is named in the
// refusal so the page can point to it.
media::PlaybackPlan Players::Probe(const std::string& input, std::optional<int> descriptor) {
    const std::string errors = (options_.Folder / "ffprobe.errors").string();
    const std::optional<std::string> output =
        helpers_->Output({options_.Ffprobe, media::ProbeArguments(input), errors, descriptor}, kProbeLimit);
    if (!output) throw Refusal(RefusalKind::Unreadable, {"refusal.streams-unreadable", {{"errors", errors}}});
    const std::optional<media::PlaybackPlan> plan = media::PlanFor(media::StreamsOfProbe(*output));
    if (!plan) throw Refusal(RefusalKind::Unreadable, {"refusal.no-video-nor-sound"});
    return *plan;
}

// Opens a session whose helper is ffmpeg packaging the input into that session's folder. It
// answers only once the playlist exists, since the player loads it first.
json Players::Start(media::PlayerRequest request, const media::PlaybackPlan& plan, const std::string& input,
                    std::optional<int> descriptor, media::PlaylistForm form) {
    const std::string errors = (options_.Folder / "ffmpeg.errors").string();
    // The lambda captures plan, input and errors by reference, so it is only valid until Start
    // returns.
    request.Helper = [&](const std::string& folder) {
        return HelperStart{options_.Ffmpeg, media::PackagingArguments(plan, input, form, folder), errors, descriptor};
    };
    const std::string name = sessions_.Open(request, MostPlayers(), std::chrono::steady_clock::now());
    const auto deadline = std::chrono::steady_clock::now() + kFirstPlaylistWait;
    // Polls every 200 ms. A helper that has exited, or 30 s without a playlist, ends the session
    // before refusing, so no half-started player is left.
    for (;;) {
        const std::filesystem::path playlist = sessions_.FileOf(name, media::kPlaylistName, std::chrono::steady_clock::now());
        if (std::filesystem::exists(playlist)) break;
        if (!sessions_.StatusOf(name).Running || std::chrono::steady_clock::now() > deadline) {
            sessions_.End(name, "ffmpeg could not prepare it for the browser (see " + errors + ")");
            throw Refusal(RefusalKind::Unreadable, {"refusal.not-prepared-for-browser", {{"errors", errors}}});
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // Set when either stream is re-encoded rather than passed through.
    const bool transcoded = plan.Video == media::StreamHandling::Transcode || plan.Audio == media::StreamHandling::Transcode;
    return {{"player", name},
            {"playlist", "/api/players/" + name + "/" + media::kPlaylistName},
            {"growing", form == media::PlaylistForm::FromStartGrowing},
            {"live", form == media::PlaylistForm::LiveWindow},
            {"transcoded", transcoded}};
}

json Players::PlayRecording(int64_t id) {
    std::optional<RecordedFile> recorded;
    bool growing = false;
    reader_([&](SQLite::Database& database) {
        recorded = RecordingFile(database, id);
        const std::optional<Recording> recording = FindRecording(database, id);
        growing = recording && recording->State == RecordingState::Running;
    });
    if (!recorded) throw Refusal(RefusalKind::NotFound, {"refusal.recording-has-no-file"});
    // The file the recording wrote, checked as a download is, read by ffmpeg through the
    // descriptor checked.
    const ServedFile file = ServedFile::Open(recorded->Path, recorded->Identity);
    // ffprobe and ffmpeg read the same opened descriptor through kHandedFile, so both see the file
    // that ServedFile::Open checked. file stays open until Start returns.
    const media::PlaybackPlan plan = Probe(kHandedFile, file.Descriptor());
    const media::PlaylistForm form = growing ? media::PlaylistForm::FromStartGrowing : media::PlaylistForm::FromStart;
    media::PlayerRequest request{"recording " + std::to_string(id) + (growing ? " growing" : ""), std::nullopt, {}};
    return Start(std::move(request), plan, kHandedFile, file.Descriptor(), form);
}

json Players::WatchChannel(int64_t id) {
    std::optional<StoredChannel> channel;
    reader_([&](SQLite::Database& database) {
        for (StoredChannel& stored : ListChannels(database))
            if (stored.Id == id) channel = std::move(stored);
    });
    if (!channel) throw Refusal(RefusalKind::NotFound, {"refusal.no-channel-numbered", {{"id", std::to_string(id)}}});
    // The address alone, without the recorder's option lines.
    const std::string address = channel->Entry.Address.substr(0, channel->Entry.Address.find_first_of("\r\n"));
    if (!IsWatchableAddress(address))
        throw Refusal(RefusalKind::Invalid, {"refusal.address-not-watchable", {{"channel", channel->Entry.Name}}});
    // Held through the rest of the start, so two requests cannot both find the channel unwatched
    // or both take the last tuner.
    const std::lock_guard lock(liveStarts_);
    const std::string key = "live " + std::to_string(id);
    std::vector<LiveWindow> views;
    int64_t number = 0;
    // A channel already being viewed goes straight to Start under the same key, with an empty plan
    // and no tuner check. Other views are numbered in order, so two views get 0 and 1.
    for (const media::LiveView& view : sessions_.LiveViews()) {
        if (view.Channel == id) return Start({key, id, {}}, {}, address, std::nullopt, media::PlaylistForm::LiveWindow);
        views.push_back({number++, std::chrono::floor<std::chrono::seconds>(view.Since)});
    }
    // The new view takes the next number (2 after 0 and 1) and starts now, so the check weighs it
    // with the running ones.
    const int64_t candidate = number;
    views.push_back({candidate, Now()});
    bool refused = false;
    int64_t tuners = 0;
    reader_([&](SQLite::Database& database) {
        // The start is refused when the candidate is among the views that give way to recordings
        // due within LiveGivesWayAhead. tuners is read only to name the limit in the refusal.
        refused = LiveViewsGivingWay(database, views, Now(), options_.LiveGivesWayAhead).count(candidate) > 0;
        tuners = ReadNumberSetting(database, "max-parallel");
    });
    if (refused)
        throw Refusal(RefusalKind::WrongState, {"refusal.every-tuner-busy", {{"tuners", std::to_string(tuners)}}});
    const media::PlaybackPlan plan = Probe(address, std::nullopt);
    return Start({key, id, {}}, plan, address, std::nullopt, media::PlaylistForm::LiveWindow);
}

std::filesystem::path Players::FileOf(const std::string& player, const std::string& file) {
    return sessions_.FileOf(player, file, std::chrono::steady_clock::now());
}

json Players::StatusOf(const std::string& player) {
    const media::PlayerSessions::Status status = sessions_.StatusOf(player);
    return {{"running", status.Running}, {"ended", status.Ended}};
}

void Players::Close(const std::string& player) { sessions_.End(player, "closed"); }

// Each view's number is its index, so every number LiveViewsGivingWay returns maps straight back
// into live to find the player to end.
void Players::EndLiveViewsInTheWay(SQLite::Database& database) {
    const std::vector<media::LiveView> live = sessions_.LiveViews();
    if (live.empty()) return;
    std::vector<LiveWindow> views;
    for (size_t i = 0; i < live.size(); ++i)
        views.push_back({static_cast<int64_t>(i), std::chrono::floor<std::chrono::seconds>(live[i].Since)});
    for (const int64_t giving : LiveViewsGivingWay(database, views, Now(), options_.LiveGivesWayAhead))
        sessions_.End(live[static_cast<size_t>(giving)].Player,
                      "the live view ended: a scheduled recording needs its tuner (config max-parallel)");
}

void Players::Watch(std::stop_token stop) {
    while (!stop.stop_requested()) {
        {
            std::unique_lock lock(waiting_);
            // The predicate is always false, so the wait ends only after kWatchEvery or on a stop
            // request.
            wake_.wait_for(lock, stop, kWatchEvery, [] { return false; });
        }
        if (stop.stop_requested()) break;
        sessions_.EndIdle(std::chrono::steady_clock::now());
        try {
            // A failed read is reported and tried again on the next round, so a busy database does
            // not end the watcher thread.
            reader_([&](SQLite::Database& database) { EndLiveViewsInTheWay(database); });
        } catch (const std::exception& error) {
            // The database busy a moment: said, and checked again a couple of seconds later.
            std::cerr << "velmora-schedule: the live views were not checked against the recordings: " << error.what()
                      << std::endl;
        }
    }
}

}  // namespace schedule::web
