// A stand-in for libvlc 0.8 used only by the tests: every entry point appends
// one line with its arguments to a log file, and a started instance appends
// stream bytes to the file its stream-output chain names, the way a recording
// grows.
// Environment: see StandInSupport.h.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "StandInSupport.h"
#include "platform/Files.h"

using namespace stand_in;

namespace {

// Post-incremented from 1, so instance ids start at 1 and are never reused.
int g_nextInstance = 1;

// What the last VLC_AddTarget handed over, for VLC_Play.
std::string g_target;
// Null entries are stored as empty texts; only the last AddTarget's options count.
std::vector<std::string> g_options;

// A NUL-terminated text at `address` when the memory there is readable up to
// its end; used to show a variable value that is a text's address.
std::optional<std::string> ReadableText(uintptr_t address) {
    std::string text;
    // Goes region by region: VirtualQuery checks the region holding `at`, then bytes are read up
    // to that region's end. Reading stops at a NUL, at a region that is not committed and
    // readable, or at a region boundary once 4096 characters are gathered.
    for (uintptr_t at = address; text.size() < 4096; ++at) {
        MEMORY_BASIC_INFORMATION info;
        if (VirtualQuery(reinterpret_cast<void*>(at), &info, sizeof info) == 0 || info.State != MEM_COMMIT ||
            (info.Protect & (PAGE_NOACCESS | PAGE_GUARD)) || info.Protect == 0)
            return std::nullopt;
        uintptr_t end = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
        for (; at < end; ++at) {
            char c = *reinterpret_cast<const char*>(at);
            if (c == '\0') return text;
            text += c;
        }
        // The inner loop leaves `at` at end; stepping back one lets the outer ++at land on end,
        // the first byte of the next region.
        --at;
    }
    return std::nullopt;
}

// The shared body of the calls that take only an instance: one log line, then 0.
int InstanceCall(const char* name, int instance) {
    Log(std::string(name) + " instance=" + Number(instance));
    return 0;
}

// Logs the name alone and returns a literal that lives as long as the process.
const char* TextCall(const char* name, const char* answer) {
    Log(name);
    return answer;
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) SetModule(instance);
    return TRUE;
}

int __cdecl rootwrap() {
    Log("rootwrap");
    return 0;
}

int __cdecl VLC_Create() {
    // Post-increment: the first call returns 1.
    int instance = g_nextInstance++;
    Log("VLC_Create -> " + Number(instance));
    return instance;
}

int __cdecl VLC_Init(int instance, int argc, char** argv) {
    std::string line = "VLC_Init instance=" + Number(instance) + " argc=" + Number(argc);
    // i <= argc also logs argv[argc], the null that ends a usual argv, shown as "null"; argv must
    // therefore hold argc + 1 entries.
    for (int i = 0; argv && i <= argc; ++i) line += " argv[" + Number(i) + "]=" + Quoted(argv[i]);
    Log(line);
    return 0;
}

int __cdecl VLC_AddIntf(int instance, const char* module, int block, int play) {
    Log("VLC_AddIntf instance=" + Number(instance) + " module=" + Quoted(module) + " block=" + Number(block) +
        " play=" + Number(play));
    return 0;
}

int __cdecl VLC_VariableSet(int instance, const char* name, uint64_t value) {
    // Shows both halves: a low half of 0xFFFFFFFF logs as int=-1, and high shows whatever the
    // upper four bytes carried.
    uint32_t low = static_cast<uint32_t>(value);
    uint32_t high = static_cast<uint32_t>(value >> 32);
    std::string line = "VLC_VariableSet instance=" + Number(instance) + " name=" + Quoted(name) +
                       " int=" + Number(static_cast<int32_t>(low)) + " high=" + Number(high);
    // A text's address fills the value's first four bytes, or all eight in a 64-bit program.
    if (std::optional<std::string> text = ReadableText(static_cast<uintptr_t>(value)))
        line += " text=\"" + Escaped(*text) + "\"";
    Log(line);
    return 0;
}

int __cdecl VLC_VariableGet(int instance, const char* name, uint64_t* value) {
    Log("VLC_VariableGet instance=" + Number(instance) + " name=" + Quoted(name));
    // Every variable reads as 0 whatever its name; VariableType answers 0 the same way.
    if (value) *value = 0;
    return 0;
}

int __cdecl VLC_VariableType(int instance, const char* name, int* type) {
    Log("VLC_VariableType instance=" + Number(instance) + " name=" + Quoted(name));
    if (type) *type = 0;
    return 0;
}

int __cdecl VLC_AddTarget(int instance, const char* target, const char** options, int count, int mode,
                          int position) {
    std::string line = "VLC_AddTarget instance=" + Number(instance) + " target=" + Quoted(target);
    // A null target is kept as an empty text.
    g_target = target ? target : "";
    // Each call replaces the options before reading new ones, so Play uses only the last target's.
    g_options.clear();
    // With a null array the given count is still logged as passed, but nothing is stored.
    if (!options) line += " options=null";
    for (int i = 0; options && i < count; ++i) {
        line += " option[" + Number(i) + "]=" + Quoted(options[i]);
        g_options.push_back(options[i] ? options[i] : "");
    }
    Log(line + " count=" + Number(count) + " mode=" + Number(mode) + " position=" + Number(position));
    return 0;
}

int __cdecl VLC_Play(int instance) {
    Log("VLC_Play instance=" + Number(instance));
    // A playlist target is read now, as the engine does.
    if (std::optional<std::string> playlist = platform::ReadSharedFile(g_target))
        Log("VLC_Play playlist=\"" + Escaped(*playlist) + "\"");
    // A Play without an output still ends an earlier recording; StartWriting would stop it only
    // when a new one begins.
    StopWriting();
    if (std::optional<std::string> output = OutputFile(g_options)) {
        Log("VLC_Play output=\"" + Escaped(*output) + "\"");
        // The old engine takes its options in the system's code page.
        StartWriting(Widened(*output, CP_ACP));
    }
    return 0;
}

int __cdecl VLC_CleanUp(int instance) {
    // Each of these four calls ends the writer first, so no bytes are appended after its line is
    // logged.
    StopWriting();
    return InstanceCall("VLC_CleanUp", instance);
}

int __cdecl VLC_Stop(int instance) {
    StopWriting();
    return InstanceCall("VLC_Stop", instance);
}

int __cdecl VLC_Destroy(int instance) {
    StopWriting();
    return InstanceCall("VLC_Destroy", instance);
}

int __cdecl VLC_Die(int instance) {
    StopWriting();
    return InstanceCall("VLC_Die", instance);
}

// These calls change nothing and all answer 0, whatever the instance.
int __cdecl VLC_Pause(int instance) { return InstanceCall("VLC_Pause", instance); }
int __cdecl VLC_FullScreen(int instance) { return InstanceCall("VLC_FullScreen", instance); }
int __cdecl VLC_IsPlaying(int instance) { return InstanceCall("VLC_IsPlaying", instance); }
int __cdecl VLC_LengthGet(int instance) { return InstanceCall("VLC_LengthGet", instance); }
int __cdecl VLC_TimeGet(int instance) { return InstanceCall("VLC_TimeGet", instance); }
int __cdecl VLC_PlaylistClear(int instance) { return InstanceCall("VLC_PlaylistClear", instance); }
int __cdecl VLC_PlaylistIndex(int instance) { return InstanceCall("VLC_PlaylistIndex", instance); }
int __cdecl VLC_PlaylistNext(int instance) { return InstanceCall("VLC_PlaylistNext", instance); }
int __cdecl VLC_PlaylistNumberOfItems(int instance) { return InstanceCall("VLC_PlaylistNumberOfItems", instance); }
int __cdecl VLC_PlaylistPrev(int instance) { return InstanceCall("VLC_PlaylistPrev", instance); }
int __cdecl VLC_VolumeGet(int instance) { return InstanceCall("VLC_VolumeGet", instance); }
int __cdecl VLC_VolumeMute(int instance) { return InstanceCall("VLC_VolumeMute", instance); }

int __cdecl VLC_VolumeSet(int instance, int volume) {
    Log("VLC_VolumeSet instance=" + Number(instance) + " volume=" + Number(volume));
    return 0;
}

int __cdecl VLC_TimeSet(int instance, int seconds, int relative) {
    Log("VLC_TimeSet instance=" + Number(instance) + " seconds=" + Number(seconds) + " relative=" + Number(relative));
    return 0;
}

float __cdecl VLC_PositionGet(int instance) {
    InstanceCall("VLC_PositionGet", instance);
    return 0.0f;
}

// Echoes the position; std::to_string prints six decimals, so 0.5 logs as "0.500000".
float __cdecl VLC_PositionSet(int instance, float position) {
    Log("VLC_PositionSet instance=" + Number(instance) + " position=" + std::to_string(position));
    return position;
}

// Both speed calls leave the speed at 1.0.
float __cdecl VLC_SpeedFaster(int instance) {
    InstanceCall("VLC_SpeedFaster", instance);
    return 1.0f;
}

float __cdecl VLC_SpeedSlower(int instance) {
    InstanceCall("VLC_SpeedSlower", instance);
    return 1.0f;
}

// Every code gets the same text.
const char* __cdecl VLC_Error(int code) {
    Log("VLC_Error code=" + Number(code));
    return "no error";
}

const char* __cdecl VLC_Version() { return TextCall("VLC_Version", "0.8.6 stand-in"); }
const char* __cdecl VLC_CompileBy() { return TextCall("VLC_CompileBy", "velmora"); }
const char* __cdecl VLC_CompileDomain() { return TextCall("VLC_CompileDomain", "tests"); }
const char* __cdecl VLC_CompileHost() { return TextCall("VLC_CompileHost", "stand-in"); }
const char* __cdecl VLC_Compiler() { return TextCall("VLC_Compiler", "gcc"); }

}  // extern "C"
