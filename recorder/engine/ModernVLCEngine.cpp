#include "recorder/engine/ModernVLCEngine.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "recorder/engine/ModernMediaOptions.h"

namespace modern_vlc {

Interface Engine{};

namespace {

const int kSucceeded = 0;
const int kFailed = -1;
// A local playlist is short; a file the engine cannot read in this time is
// played as it is.
const int kParseTimeoutMs = 5000;
const auto kParseGrace = std::chrono::milliseconds(1000);
const auto kParsePoll = std::chrono::milliseconds(10);

// Owners of the engine's objects, each freed with the engine's own function.
struct ReleaseInstance {
    void operator()(Instance* instance) const { Engine.libvlc_release(instance); }
};
struct ReleaseMedia {
    void operator()(Media* media) const { Engine.libvlc_media_release(media); }
};
struct ReleaseMediaList {
    void operator()(MediaList* list) const { Engine.libvlc_media_list_release(list); }
};
// Stopping before the release ends the input and closes the output file now.
struct EndPlayer {
    void operator()(Player* player) const {
        Engine.libvlc_media_player_stop(player);
        Engine.libvlc_media_player_release(player);
    }
};
using InstanceHolder = std::unique_ptr<Instance, ReleaseInstance>;
using MediaHolder = std::unique_ptr<Media, ReleaseMedia>;
using MediaListHolder = std::unique_ptr<MediaList, ReleaseMediaList>;
using PlayerHolder = std::unique_ptr<Player, EndPlayer>;

// Holds a media list's lock for its own lifetime.
class MediaListLock {
public:
    explicit MediaListLock(MediaList* list) : list_(list) { Engine.libvlc_media_list_lock(list_); }
    ~MediaListLock() { Engine.libvlc_media_list_unlock(list_); }
    MediaListLock(const MediaListLock&) = delete;
    MediaListLock& operator=(const MediaListLock&) = delete;

private:
    MediaList* list_;
};

// One engine instance as the recorder numbers it: the engine, the target
// waiting for VLC_Play and the player of the running target.
struct Slot {
    InstanceHolder engine;
    MediaHolder target;
    PlayerHolder player;
};

std::vector<std::string>& EngineArguments() {
    static std::vector<std::string> arguments;
    return arguments;
}

// Instance number N is entry N - 1. Instances live until the process ends
// and are never torn down after main: the engine is not called at exit.
std::vector<Slot>& Slots() {
    static auto* slots = new std::vector<Slot>;
    return *slots;
}

Slot* Find(int instance) {
    if (instance < 1 || static_cast<size_t>(instance) > Slots().size()) return nullptr;
    return &Slots()[static_cast<size_t>(instance) - 1];
}

bool IsLocation(const std::string& target) { return target.find("://") != std::string::npos; }

// Waits until the engine has parsed `media`, at most a little longer than the
// time it was given.
void Parse(Media* media) {
    if (Engine.libvlc_media_parse_with_options(media, kParseLocal, kParseTimeoutMs) != 0) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kParseTimeoutMs) + kParseGrace;
    while (Engine.libvlc_media_get_parsed_status(media) == kParsePending && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(kParsePoll);
}

// The first item of a parsed playlist; null when it has none.
MediaHolder FirstSubItem(Media* media) {
    const MediaListHolder list(Engine.libvlc_media_subitems(media));
    if (!list) return nullptr;
    const MediaListLock lock(list.get());
    if (Engine.libvlc_media_list_count(list.get()) <= 0) return nullptr;
    return MediaHolder(Engine.libvlc_media_list_item_at_index(list.get(), 0));
}

// A local file is read at once, so that a temporary playlist may be deleted
// after the recorder's wait; a playlist is played through its first entry,
// which carries the entry's own options.
MediaHolder OpenPath(Instance* engine, const std::string& path) {
    MediaHolder media(Engine.libvlc_media_new_path(engine, path.c_str()));
    if (!media) return nullptr;
    Parse(media.get());
    MediaHolder first = FirstSubItem(media.get());
    return first ? std::move(first) : std::move(media);
}

template <typename Procedure>
bool Resolve(platform::LibraryHandle library, const char* name, Procedure& variable) {
    variable = reinterpret_cast<Procedure>(platform::FindLibraryEntry(library, name));
    return variable != nullptr;
}

}  // namespace

bool Bind(platform::LibraryHandle library) {
    bool complete = true;
    complete &= Resolve(library, "libvlc_new", Engine.libvlc_new);
    complete &= Resolve(library, "libvlc_release", Engine.libvlc_release);
    complete &= Resolve(library, "libvlc_media_new_location", Engine.libvlc_media_new_location);
    complete &= Resolve(library, "libvlc_media_new_path", Engine.libvlc_media_new_path);
    complete &= Resolve(library, "libvlc_media_add_option", Engine.libvlc_media_add_option);
    complete &= Resolve(library, "libvlc_media_release", Engine.libvlc_media_release);
    complete &= Resolve(library, "libvlc_media_parse_with_options", Engine.libvlc_media_parse_with_options);
    complete &= Resolve(library, "libvlc_media_get_parsed_status", Engine.libvlc_media_get_parsed_status);
    complete &= Resolve(library, "libvlc_media_subitems", Engine.libvlc_media_subitems);
    complete &= Resolve(library, "libvlc_media_list_lock", Engine.libvlc_media_list_lock);
    complete &= Resolve(library, "libvlc_media_list_unlock", Engine.libvlc_media_list_unlock);
    complete &= Resolve(library, "libvlc_media_list_count", Engine.libvlc_media_list_count);
    complete &= Resolve(library, "libvlc_media_list_item_at_index", Engine.libvlc_media_list_item_at_index);
    complete &= Resolve(library, "libvlc_media_list_release", Engine.libvlc_media_list_release);
    complete &= Resolve(library, "libvlc_media_player_new_from_media", Engine.libvlc_media_player_new_from_media);
    complete &= Resolve(library, "libvlc_media_player_play", Engine.libvlc_media_player_play);
    complete &= Resolve(library, "libvlc_media_player_stop", Engine.libvlc_media_player_stop);
    complete &= Resolve(library, "libvlc_media_player_release", Engine.libvlc_media_player_release);
    Resolve(library, "libvlc_log_set", Engine.libvlc_log_set);
    return complete;
}

RecorderCalls Adapter() {
    return {Create, Init, VariableSet, PlaylistClear, AddTarget, Play, CleanUp, Stop, true};
}

void SetEngineArguments(std::vector<std::string> arguments) { EngineArguments() = std::move(arguments); }

int VLC_CDECL Create() {
    Slots().emplace_back();
    return static_cast<int>(Slots().size());
}

int VLC_CDECL Init(int instance, int, char**) {
    Slot* slot = Find(instance);
    if (!slot) return kFailed;
    slot->target.reset();
    slot->player.reset();
    slot->engine.reset();
    std::vector<const char*> arguments;
    for (const std::string& argument : EngineArguments()) arguments.push_back(argument.c_str());
    slot->engine.reset(
        Engine.libvlc_new(static_cast<int>(arguments.size()), arguments.empty() ? nullptr : arguments.data()));
    if (!slot->engine) return kFailed;
    if (HasErrorListener() && Engine.libvlc_log_set)
        Engine.libvlc_log_set(slot->engine.get(), ForwardEngineLog, nullptr);
    return kSucceeded;
}

int VLC_CDECL VariableSet(int instance, const char* name, vlc_value_t) {
    if (!Find(instance) || !name) return kFailed;
    return std::string(name).starts_with(kEngineSettingPrefix) ? kSucceeded : kFailed;
}

int VLC_CDECL PlaylistClear(int instance) {
    Slot* slot = Find(instance);
    if (!slot) return kFailed;
    slot->target.reset();
    return kSucceeded;
}

int VLC_CDECL AddTarget(int instance, const char* target, const char** options, int optionCount, int, int) {
    Slot* slot = Find(instance);
    if (!slot || !slot->engine || !target) return kFailed;
    slot->target.reset();
    MediaHolder media = IsLocation(target) ? MediaHolder(Engine.libvlc_media_new_location(slot->engine.get(), target))
                                           : OpenPath(slot->engine.get(), target);
    if (!media) return kFailed;
    std::vector<std::string> lines;
    for (int i = 0; options && i < optionCount; ++i)
        if (options[i]) lines.emplace_back(options[i]);
    for (const std::string& option : ModernMediaOptions(lines))
        Engine.libvlc_media_add_option(media.get(), option.c_str());
    slot->target = std::move(media);
    return kSucceeded;
}

int VLC_CDECL Play(int instance) {
    Slot* slot = Find(instance);
    if (!slot) return kFailed;
    if (slot->target) {
        slot->player.reset();
        slot->player.reset(Engine.libvlc_media_player_new_from_media(slot->target.get()));
        slot->target.reset();
    }
    if (!slot->player) return kFailed;
    return Engine.libvlc_media_player_play(slot->player.get()) == 0 ? kSucceeded : kFailed;
}

int VLC_CDECL CleanUp(int instance) {
    Slot* slot = Find(instance);
    if (!slot) return kFailed;
    slot->target.reset();
    slot->player.reset();
    return kSucceeded;
}

int VLC_CDECL Stop(int instance) {
    Slot* slot = Find(instance);
    if (!slot) return kFailed;
    if (slot->player) Engine.libvlc_media_player_stop(slot->player.get());
    return kSucceeded;
}

}  // namespace modern_vlc
