// Puts the binding back as a process starts: nothing loaded, the entry points
// the recorder calls unbound, so that one test's engine never serves the next.
#pragma once

#include "recorder/engine/VLCLib.h"

inline void ForgetEngine() {
    VLCLoaded = false;
    VLC_Create = nullptr;
    VLC_Init = nullptr;
    VLC_VariableSet = nullptr;
    VLC_PlaylistClear = nullptr;
    VLC_AddTarget = nullptr;
    VLC_Play = nullptr;
    VLC_CleanUp = nullptr;
    VLC_Stop = nullptr;
}
