// What both engines share: the calling convention and value of the 0.8
// interface, the eight calls the recorder makes, and the prefix that marks an
// option line as an engine setting.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#define VLC_CDECL __cdecl
#else
#define VLC_CDECL
#endif

// The engine's variable value: 8 bytes, passed by value. The recorder fills
// the first four bytes with an integer or a text's address and zeroes the rest.
union vlc_value_t {
    int32_t i_int;
    const char* psz_string;
    float f_float;
    int64_t i_time;
};
static_assert(sizeof(vlc_value_t) == 8, "the engine takes an 8-byte value");

using vlc_bool_t = int32_t;

// An option line "conf::NAME=VALUE" sets the engine variable "conf::NAME".
constexpr char kEngineSettingPrefix[] = "conf::";

// The calls the recorder makes, with the signatures of the 0.8 interface.
struct RecorderCalls {
    int (VLC_CDECL* Create)();
    int (VLC_CDECL* Init)(int instance, int argc, char** argv);
    int (VLC_CDECL* VariableSet)(int instance, const char* name, vlc_value_t value);
    int (VLC_CDECL* PlaylistClear)(int instance);
    int (VLC_CDECL* AddTarget)(int instance, const char* target, const char** options, int optionCount, int mode,
                               int position);
    int (VLC_CDECL* Play)(int instance);
    int (VLC_CDECL* CleanUp)(int instance);
    int (VLC_CDECL* Stop)(int instance);
    // Every text is taken in UTF-8; the 0.8 engine takes its target in UTF-8
    // only along with options.
    bool TextsInUtf8 = false;
};
