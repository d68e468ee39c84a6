// Finds the libvlc of an installed VLC media player, loads it at run time and
// binds its entry points to the procedure variables of a VLCBinding: the 0.8 C
// interface when the library has it whole, else today's interface through an
// adapter behind the eight calls the recorder makes (RecorderCalls). The
// program that records owns the binding and hands it to its recorders.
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

// The loaded library, the outcome of loading it and its entry points.
struct VLCBinding {
    // Set once, never released before the process ends.
    platform::LibraryHandle VLCHandle = nullptr;
    // Outcome of the last loading or binding step.
    int32_t VLCResult = kVLCLoaded;
    // Set by the recorder after a LoadVLC that answered kVLCLoaded, so that
    // later recorders skip loading.
    bool VLCLoaded = false;
    // The VLC installation folder, ending with its separator.
    std::string VLCDir;
    // Set with the recorder's calls of an interface that takes every text in UTF-8.
    bool TextsInUtf8 = false;

    // The entry points, named as the library exports them; null until bound,
    // and for a name the library lacks.
    int (VLC_CDECL* rootwrap)() = nullptr;
    int (VLC_CDECL* VLC_AddIntf)(int instance, const char* module, vlc_bool_t block, vlc_bool_t play) = nullptr;
    int (VLC_CDECL* VLC_AddTarget)(int instance, const char* target, const char** options, int optionCount,
                                          int mode, int position) = nullptr;
    int (VLC_CDECL* VLC_CleanUp)(int instance) = nullptr;
    const char* (VLC_CDECL* VLC_CompileBy)() = nullptr;
    const char* (VLC_CDECL* VLC_CompileDomain)() = nullptr;
    const char* (VLC_CDECL* VLC_CompileHost)() = nullptr;
    const char* (VLC_CDECL* VLC_Compiler)() = nullptr;
    int (VLC_CDECL* VLC_Create)() = nullptr;
    int (VLC_CDECL* VLC_Destroy)(int instance) = nullptr;
    int (VLC_CDECL* VLC_Die)(int instance) = nullptr;
    const char* (VLC_CDECL* VLC_Error)(int code) = nullptr;
    int (VLC_CDECL* VLC_FullScreen)(int instance) = nullptr;
    int (VLC_CDECL* VLC_Init)(int instance, int argc, char** argv) = nullptr;
    vlc_bool_t (VLC_CDECL* VLC_IsPlaying)(int instance) = nullptr;
    int (VLC_CDECL* VLC_LengthGet)(int instance) = nullptr;
    int (VLC_CDECL* VLC_Pause)(int instance) = nullptr;
    int (VLC_CDECL* VLC_Play)(int instance) = nullptr;
    int (VLC_CDECL* VLC_PlaylistClear)(int instance) = nullptr;
    int (VLC_CDECL* VLC_PlaylistIndex)(int instance) = nullptr;
    int (VLC_CDECL* VLC_PlaylistNext)(int instance) = nullptr;
    int (VLC_CDECL* VLC_PlaylistNumberOfItems)(int instance) = nullptr;
    int (VLC_CDECL* VLC_PlaylistPrev)(int instance) = nullptr;
    float (VLC_CDECL* VLC_PositionGet)(int instance) = nullptr;
    float (VLC_CDECL* VLC_PositionSet)(int instance, float position) = nullptr;
    float (VLC_CDECL* VLC_SpeedFaster)(int instance) = nullptr;
    float (VLC_CDECL* VLC_SpeedSlower)(int instance) = nullptr;
    int (VLC_CDECL* VLC_Stop)(int instance) = nullptr;
    int (VLC_CDECL* VLC_TimeGet)(int instance) = nullptr;
    int (VLC_CDECL* VLC_TimeSet)(int instance, int seconds, vlc_bool_t relative) = nullptr;
    int (VLC_CDECL* VLC_VariableGet)(int instance, const char* name, vlc_value_t* value) = nullptr;
    int (VLC_CDECL* VLC_VariableSet)(int instance, const char* name, vlc_value_t value) = nullptr;
    int (VLC_CDECL* VLC_VariableType)(int instance, const char* name, int* type) = nullptr;
    const char* (VLC_CDECL* VLC_Version)() = nullptr;
    int (VLC_CDECL* VLC_VolumeGet)(int instance) = nullptr;
    int (VLC_CDECL* VLC_VolumeMute)(int instance) = nullptr;
    int (VLC_CDECL* VLC_VolumeSet)(int instance, int volume) = nullptr;
};

// Binds another interface of the library behind the recorder's calls; true
// when the library has it whole.
using StandInBinding = std::function<bool(platform::LibraryHandle library)>;

// Loads the library and binds every entry point: kVLCLoaded, kVLCNotFound
// or kVLCIncomplete. When the 0.8 interface is incomplete, `standIn` is
// tried, and kVLCLoaded is the answer when it succeeds.
int32_t LoadVLC(VLCBinding& vlc, const StandInBinding& standIn);
// Points the recorder's eight procedure variables at `calls`, and takes their
// interface's text encoding.
void InstallRecorderCalls(VLCBinding& vlc, const RecorderCalls& calls);
// The VLC installation folder with its trailing separator, searched for when
// not yet known; empty when there is none.
std::string GetVLCDir(VLCBinding& vlc);

// Steps of LoadVLC, public for the tests of the binding.
bool FindVLCDir(VLCBinding& vlc);
int32_t LoadVLCLibrary(VLCBinding& vlc);
int32_t BindVLCEntry(VLCBinding& vlc, const char* name, platform::LibraryEntry& entry);

