// A stand-in for the libvlccore.dll that today's libvlc.dll imports from its
// own folder: the modern stand-in engine records through it, so that an engine
// loaded without its companion fails the way the real one does.
#include <windows.h>

#include "StandInSupport.h"

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) stand_in::SetModule(instance);
    return TRUE;
}

// Today's engine takes every text in UTF-8.
void __cdecl vlc_stand_in_start_writing(const char* path) {
    stand_in::StartWriting(stand_in::Widened(path, CP_UTF8));
}

void __cdecl vlc_stand_in_stop_writing() { stand_in::StopWriting(); }

}  // extern "C"
