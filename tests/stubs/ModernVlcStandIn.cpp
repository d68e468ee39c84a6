// A stand-in for today's libvlc (3.x interface only, none of the 0.8 names)
// used only by the tests: every entry point appends one line to the log, a
// local playlist is read when it is parsed, and a playing media appends stream
// bytes to the file its stream-output option names, through the companion
// libvlccore.dll that it imports from its own folder, as the real one does.
// Environment: see StandInSupport.h.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "StandInSupport.h"
#include "platform/Files.h"

using namespace stand_in;

namespace {

// The objects live until the process ends; the log shows every release.
struct Instance {
    int id;
};
// entries are filled only when parsing reads a file; options gather both add_option texts and, for
// playlist entries, the #EXTVLCOPT lines rewritten with a leading colon; parsed turns true once
// parse_with_options has run.
struct Media {
    int id;
    std::string mrl;
    std::vector<std::string> options;
    std::vector<Media*> entries;
    bool parsed = false;
};
struct MediaList {
    int id;
    std::vector<Media*> items;
};
struct Player {
    int id;
    Media* media;
};

// What get_parsed_status answers after a parse; before one it answers 0.
const int kParseDone = 4;
// Each kind keeps its own counter and takes ids by pre-increment, so the first object of each kind
// is number 1 and ids never repeat within the process.
int g_instances = 0;
int g_medias = 0;
int g_lists = 0;
int g_players = 0;

// Options and entries start empty and parsed false; entries made by a playlist take their ids from
// this same counter.
Media* NewMedia(const std::string& mrl) { return new Media{++g_medias, mrl, {}, {}}; }

// Gives for example "media=3", the form in which every log line names an object.
std::string Of(const char* kind, int id) { return std::string(kind) + "=" + Number(id); }

// The entries of an extended M3U text, each with its "#EXTVLCOPT:" lines as options.
std::vector<Media*> PlaylistEntries(const std::string& text) {
    std::vector<Media*> entries;
    std::vector<std::string> options;
    size_t start = 0;
    // Running while start <= size reads a last line that has no line end, then start jumps to size
    // + 1 to stop. Each CR and each LF ends a line, so "a\r\nb" gives "a", "" and "b", and the
    // empty one is skipped.
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? text.size() + 1 : end + 1;
        if (line.rfind("#EXTVLCOPT:", 0) == 0) {
            // Swaps the 11-character prefix for ':', so "#EXTVLCOPT:sout=x" becomes ":sout=x", the
            // form play strips back to "sout=x".
            options.push_back(line.replace(0, 11, ":"));
        } else if (!line.empty() && line[0] != '#') {
            Media* entry = NewMedia(line);
            entry->options = options;
            entries.push_back(entry);
            options.clear();
        }
    }
    return entries;
}

}  // namespace

extern "C" {

// Imported from the companion libvlccore.dll.
__declspec(dllimport) void __cdecl vlc_stand_in_start_writing(const char* path);
__declspec(dllimport) void __cdecl vlc_stand_in_stop_writing();

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    // Records this library's module, so the default log lands beside it.
    if (reason == DLL_PROCESS_ATTACH) SetModule(instance);
    return TRUE;
}

Instance* __cdecl libvlc_new(int argc, const char* const* argv) {
    Instance* instance = new Instance{++g_instances};
    std::string line = "libvlc_new argc=" + Number(argc);
    // A null argv logs only argc.
    for (int i = 0; argv && i < argc; ++i) line += " argv[" + Number(i) + "]=" + Quoted(argv[i]);
    Log(line + " -> " + Of("instance", instance->id));
    return instance;
}

// Releasing only logs; the object stays, so ids named later in the log stay valid.
void __cdecl libvlc_release(Instance* instance) { Log("libvlc_release " + Of("instance", instance->id)); }

Media* __cdecl libvlc_media_new_location(Instance* instance, const char* mrl) {
    Media* media = NewMedia(mrl);
    Log("libvlc_media_new_location " + Of("instance", instance->id) + " mrl=" + Quoted(mrl) + " -> " +
        Of("media", media->id));
    return media;
}

Media* __cdecl libvlc_media_new_path(Instance* instance, const char* path) {
    Media* media = NewMedia(path);
    Log("libvlc_media_new_path " + Of("instance", instance->id) + " path=" + Quoted(path) + " -> " +
        Of("media", media->id));
    return media;
}

void __cdecl libvlc_media_add_option(Media* media, const char* option) {
    media->options.push_back(option);
    Log("libvlc_media_add_option " + Of("media", media->id) + " option=" + Quoted(option));
}

void __cdecl libvlc_media_release(Media* media) { Log("libvlc_media_release " + Of("media", media->id)); }

// Parsing ends at once: a readable file is taken as a playlist.
int __cdecl libvlc_media_parse_with_options(Media* media, int flags, int timeout) {
    std::string line = "libvlc_media_parse_with_options " + Of("media", media->id) + " flags=" + Number(flags) +
                       " timeout=" + Number(timeout);
    // A value comes back only when the mrl names a readable file; for anything else entries stay
    // empty, yet the parse still counts as done.
    if (std::optional<std::string> text = platform::ReadSharedFile(media->mrl)) {
        line += " read=\"" + Escaped(*text) + "\"";
        media->entries = PlaylistEntries(*text);
    }
    media->parsed = true;
    Log(line);
    return 0;
}

int __cdecl libvlc_media_get_parsed_status(Media* media) {
    int status = media->parsed ? kParseDone : 0;
    Log("libvlc_media_get_parsed_status " + Of("media", media->id) + " -> " + Number(status));
    return status;
}

MediaList* __cdecl libvlc_media_subitems(Media* media) {
    // Each call makes a new list with a new id that holds the same Media pointers, so items
    // reached through two lists are the same objects.
    MediaList* list = new MediaList{++g_lists, media->entries};
    Log("libvlc_media_subitems " + Of("media", media->id) + " -> " + Of("list", list->id));
    return list;
}

void __cdecl libvlc_media_list_lock(MediaList* list) { Log("libvlc_media_list_lock " + Of("list", list->id)); }
void __cdecl libvlc_media_list_unlock(MediaList* list) { Log("libvlc_media_list_unlock " + Of("list", list->id)); }
void __cdecl libvlc_media_list_release(MediaList* list) { Log("libvlc_media_list_release " + Of("list", list->id)); }

int __cdecl libvlc_media_list_count(MediaList* list) {
    int count = static_cast<int>(list->items.size());
    Log("libvlc_media_list_count " + Of("list", list->id) + " -> " + Number(count));
    return count;
}

Media* __cdecl libvlc_media_list_item_at_index(MediaList* list, int index) {
    // An out-of-range index returns null and writes nothing to the log.
    if (index < 0 || static_cast<size_t>(index) >= list->items.size()) return nullptr;
    Media* item = list->items[static_cast<size_t>(index)];
    std::string line = "libvlc_media_list_item_at_index " + Of("list", list->id) + " index=" + Number(index) +
                       " -> " + Of("media", item->id) + " mrl=" + Quoted(item->mrl.c_str());
    // The options are logged so that tests can see the #EXTVLCOPT lines reach each entry.
    for (const std::string& option : item->options) line += " option=" + Quoted(option.c_str());
    Log(line);
    return item;
}

Player* __cdecl libvlc_media_player_new_from_media(Media* media) {
    Player* player = new Player{++g_players, media};
    Log("libvlc_media_player_new_from_media " + Of("media", media->id) + " -> " + Of("player", player->id));
    return player;
}

int __cdecl libvlc_media_player_play(Player* player) {
    Log("libvlc_media_player_play " + Of("player", player->id));
    std::vector<std::string> options;
    // The bool becomes 0 or 1, so a leading ':' is dropped: ":sout=#std{dst=x.ts}" gives
    // "sout=#std{dst=x.ts}", the prefix OutputFile looks for.
    for (const std::string& option : player->media->options) options.push_back(option.substr(option[0] == ':'));
    if (std::optional<std::string> output = OutputFile(options)) {
        Log("libvlc_media_player_play output=\"" + Escaped(*output) + "\"");
        // The path goes over as UTF-8 text; the companion library widens it.
        vlc_stand_in_start_writing(output->c_str());
    }
    return 0;
}

void __cdecl libvlc_media_player_stop(Player* player) {
    // Stops the writer even when play named no output; StopWriting does nothing when none runs.
    vlc_stand_in_stop_writing();
    Log("libvlc_media_player_stop " + Of("player", player->id));
}

void __cdecl libvlc_media_player_release(Player* player) {
    Log("libvlc_media_player_release " + Of("player", player->id));
}

}  // extern "C"
