// Finds the libvlc of an installed VLC media player, loads it at run time and
// binds its entry points to the procedure variables below: the 0.8 C interface
// when the library has it whole, else today's interface through an adapter
// behind the eight calls the recorder makes (RecorderCalls).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/DynamicLibrary.h"
#include "recorder/engine/EngineTypes.h"

// Outcome codes of LoadVLC.
constexpr int32_t kVLCLoaded = 0;
constexpr int32_t kVLCNotFound = -1;
// Neither interface is complete.
constexpr int32_t kVLCIncomplete = -2;

extern platform::LibraryHandle VLCHandle;
extern int32_t VLCResult;
extern bool VLCLoaded;
extern std::string VLCDir;

// Binds another interface of the library behind the recorder's calls; true
// when the library has it whole.
using StandInBinding = std::function<bool(platform::LibraryHandle library)>;

// Loads the library and binds every entry point: kVLCLoaded, kVLCNotFound
// or kVLCIncomplete. When the 0.8 interface is incomplete, `standIn` is
// tried, and kVLCLoaded is the answer when it succeeds.
int32_t LoadVLC(const StandInBinding& standIn);
// Points the recorder's eight procedure variables at `calls`.
void InstallRecorderCalls(const RecorderCalls& calls);
// The VLC installation folder with its trailing separator, searched for when
// not yet known; empty when there is none.
std::string GetVLCDir();

// Steps of LoadVLC, public for the tests of the binding.
bool FindVLCDir();
int32_t LoadVLCLibrary();
int32_t BindVLCEntry(const char* name, platform::LibraryEntry& entry);

// The entry points, named as the library exports them; null until bound, and
// for a name the library lacks.
extern int (VLC_CDECL* rootwrap)();
extern int (VLC_CDECL* VLC_AddIntf)(int instance, const char* module, vlc_bool_t block, vlc_bool_t play);
extern int (VLC_CDECL* VLC_AddTarget)(int instance, const char* target, const char** options, int optionCount,
                                      int mode, int position);
extern int (VLC_CDECL* VLC_CleanUp)(int instance);
extern const char* (VLC_CDECL* VLC_CompileBy)();
extern const char* (VLC_CDECL* VLC_CompileDomain)();
extern const char* (VLC_CDECL* VLC_CompileHost)();
extern const char* (VLC_CDECL* VLC_Compiler)();
extern int (VLC_CDECL* VLC_Create)();
extern int (VLC_CDECL* VLC_Destroy)(int instance);
extern int (VLC_CDECL* VLC_Die)(int instance);
extern const char* (VLC_CDECL* VLC_Error)(int code);
extern int (VLC_CDECL* VLC_FullScreen)(int instance);
extern int (VLC_CDECL* VLC_Init)(int instance, int argc, char** argv);
extern vlc_bool_t (VLC_CDECL* VLC_IsPlaying)(int instance);
extern int (VLC_CDECL* VLC_LengthGet)(int instance);
extern int (VLC_CDECL* VLC_Pause)(int instance);
extern int (VLC_CDECL* VLC_Play)(int instance);
extern int (VLC_CDECL* VLC_PlaylistClear)(int instance);
extern int (VLC_CDECL* VLC_PlaylistIndex)(int instance);
extern int (VLC_CDECL* VLC_PlaylistNext)(int instance);
extern int (VLC_CDECL* VLC_PlaylistNumberOfItems)(int instance);
extern int (VLC_CDECL* VLC_PlaylistPrev)(int instance);
extern float (VLC_CDECL* VLC_PositionGet)(int instance);
extern float (VLC_CDECL* VLC_PositionSet)(int instance, float position);
extern float (VLC_CDECL* VLC_SpeedFaster)(int instance);
extern float (VLC_CDECL* VLC_SpeedSlower)(int instance);
extern int (VLC_CDECL* VLC_Stop)(int instance);
extern int (VLC_CDECL* VLC_TimeGet)(int instance);
extern int (VLC_CDECL* VLC_TimeSet)(int instance, int seconds, vlc_bool_t relative);
extern int (VLC_CDECL* VLC_VariableGet)(int instance, const char* name, vlc_value_t* value);
extern int (VLC_CDECL* VLC_VariableSet)(int instance, const char* name, vlc_value_t value);
extern int (VLC_CDECL* VLC_VariableType)(int instance, const char* name, int* type);
extern const char* (VLC_CDECL* VLC_Version)();
extern int (VLC_CDECL* VLC_VolumeGet)(int instance);
extern int (VLC_CDECL* VLC_VolumeMute)(int instance);
extern int (VLC_CDECL* VLC_VolumeSet)(int instance, int volume);
