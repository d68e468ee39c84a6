// Today's libvlc (the 3.x C interface) behind the eight 0.8 calls that the
// recorder makes, so that the recorder records with the VLC users install now.
//
// The eight calls and what they become:
//   VLC_Create         a new instance number; no engine call
//   VLC_Init           libvlc_new with the arguments set by SetEngineArguments,
//                      none by default (the engine finds its modules beside
//                      its library; a folder argument would be taken for
//                      something to play); libvlc_log_set when someone
//                      listens to the engine's errors (ModernEngineLog.h)
//   VLC_VariableSet    no engine call for "conf::" names: the recorder hands
//                      the same line over with the target, where it becomes
//                      a media option (see ModernMediaOptions.h)
//   VLC_PlaylistClear  releases the target waiting to be played
//   VLC_AddTarget      libvlc_media_new_location for an address with "://",
//                      else libvlc_media_new_path; a local file is parsed
//                      (a playlist is read now) and its first sub-item taken;
//                      libvlc_media_add_option per option line, in UTF-8
//                      (the recorder gives the target in UTF-8 too)
//   VLC_Play           libvlc_media_player_new_from_media and
//                      libvlc_media_player_play; the media is released
//   VLC_CleanUp        libvlc_media_player_stop and _release, which closes
//                      the output; the engine instance stays
//   VLC_Stop           libvlc_media_player_stop
#pragma once

#include <string>
#include <vector>

#include "platform/DynamicLibrary.h"
#include "recorder/engine/EngineTypes.h"
#include "recorder/engine/ModernEngineLog.h"

namespace modern_vlc {

// The engine's objects, seen only through their addresses.
struct Instance;
struct Media;
struct Player;
struct MediaList;

// libvlc's parse flag for local files and its parse states.
constexpr int kParseLocal = 0;
constexpr int kParsePending = 0;
constexpr int kParseDone = 4;

// The entry points of today's interface that the adapter calls, named as the
// library exports them.
struct Interface {
    Instance* (VLC_CDECL* libvlc_new)(int argc, const char* const* argv);
    void (VLC_CDECL* libvlc_release)(Instance* instance);
    Media* (VLC_CDECL* libvlc_media_new_location)(Instance* instance, const char* mrl);
    Media* (VLC_CDECL* libvlc_media_new_path)(Instance* instance, const char* path);
    void (VLC_CDECL* libvlc_media_add_option)(Media* media, const char* option);
    void (VLC_CDECL* libvlc_media_release)(Media* media);
    int (VLC_CDECL* libvlc_media_parse_with_options)(Media* media, int flags, int timeoutMs);
    int (VLC_CDECL* libvlc_media_get_parsed_status)(Media* media);
    MediaList* (VLC_CDECL* libvlc_media_subitems)(Media* media);
    void (VLC_CDECL* libvlc_media_list_lock)(MediaList* list);
    void (VLC_CDECL* libvlc_media_list_unlock)(MediaList* list);
    int (VLC_CDECL* libvlc_media_list_count)(MediaList* list);
    Media* (VLC_CDECL* libvlc_media_list_item_at_index)(MediaList* list, int index);
    void (VLC_CDECL* libvlc_media_list_release)(MediaList* list);
    Player* (VLC_CDECL* libvlc_media_player_new_from_media)(Media* media);
    int (VLC_CDECL* libvlc_media_player_play)(Player* player);
    void (VLC_CDECL* libvlc_media_player_stop)(Player* player);
    void (VLC_CDECL* libvlc_media_player_release)(Player* player);
    // Optional: an engine without it (before 2.1) records all the same.
    void (VLC_CDECL* libvlc_log_set)(Instance* instance, LogCallback callback, void* data);
};

// What the adapter calls; filled by Bind, or by the tests.
extern Interface Engine;

// Resolves every entry point of `Engine` in `library`: true when none but the
// optional ones is missing.
bool Bind(platform::LibraryHandle library);
// The adapter's eight calls, to stand behind the recorder's.
RecorderCalls Adapter();
// The arguments of every engine started from now on.
void SetEngineArguments(std::vector<std::string> arguments);

// The adapter, with the signatures of the calls it stands for.
int VLC_CDECL Create();
int VLC_CDECL Init(int instance, int argc, char** argv);
int VLC_CDECL VariableSet(int instance, const char* name, vlc_value_t value);
int VLC_CDECL PlaylistClear(int instance);
int VLC_CDECL AddTarget(int instance, const char* target, const char** options, int optionCount, int mode,
                        int position);
int VLC_CDECL Play(int instance);
int VLC_CDECL CleanUp(int instance);
int VLC_CDECL Stop(int instance);

}  // namespace modern_vlc
