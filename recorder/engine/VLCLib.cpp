#include "recorder/engine/VLCLib.h"

#include "platform/Files.h"
#include "platform/Registry.h"

namespace {

#if defined(_WIN32)
const char kLibraryFileName[] = "libvlc.dll";
#else
const char kLibraryFileName[] = "libvlc.so.5";
#endif
const char kInstallKey[] = "Software\\VideoLAN\\VLC";
const char kInstallValue[] = "InstallDir";

template <typename Procedure>
void Bind(const char* name, Procedure& variable) {
    platform::LibraryEntry entry = nullptr;
    if (BindVLCEntry(name, entry) != kVLCNotFound) variable = reinterpret_cast<Procedure>(entry);
}

}  // namespace

platform::LibraryHandle VLCHandle = nullptr;
int32_t VLCResult = kVLCLoaded;
bool VLCLoaded = false;
std::string VLCDir;

int (VLC_CDECL* rootwrap)() = nullptr;
int (VLC_CDECL* VLC_AddIntf)(int, const char*, vlc_bool_t, vlc_bool_t) = nullptr;
int (VLC_CDECL* VLC_AddTarget)(int, const char*, const char**, int, int, int) = nullptr;
int (VLC_CDECL* VLC_CleanUp)(int) = nullptr;
const char* (VLC_CDECL* VLC_CompileBy)() = nullptr;
const char* (VLC_CDECL* VLC_CompileDomain)() = nullptr;
const char* (VLC_CDECL* VLC_CompileHost)() = nullptr;
const char* (VLC_CDECL* VLC_Compiler)() = nullptr;
int (VLC_CDECL* VLC_Create)() = nullptr;
int (VLC_CDECL* VLC_Destroy)(int) = nullptr;
int (VLC_CDECL* VLC_Die)(int) = nullptr;
const char* (VLC_CDECL* VLC_Error)(int) = nullptr;
int (VLC_CDECL* VLC_FullScreen)(int) = nullptr;
int (VLC_CDECL* VLC_Init)(int, int, char**) = nullptr;
vlc_bool_t (VLC_CDECL* VLC_IsPlaying)(int) = nullptr;
int (VLC_CDECL* VLC_LengthGet)(int) = nullptr;
int (VLC_CDECL* VLC_Pause)(int) = nullptr;
int (VLC_CDECL* VLC_Play)(int) = nullptr;
int (VLC_CDECL* VLC_PlaylistClear)(int) = nullptr;
int (VLC_CDECL* VLC_PlaylistIndex)(int) = nullptr;
int (VLC_CDECL* VLC_PlaylistNext)(int) = nullptr;
int (VLC_CDECL* VLC_PlaylistNumberOfItems)(int) = nullptr;
int (VLC_CDECL* VLC_PlaylistPrev)(int) = nullptr;
float (VLC_CDECL* VLC_PositionGet)(int) = nullptr;
float (VLC_CDECL* VLC_PositionSet)(int, float) = nullptr;
float (VLC_CDECL* VLC_SpeedFaster)(int) = nullptr;
float (VLC_CDECL* VLC_SpeedSlower)(int) = nullptr;
int (VLC_CDECL* VLC_Stop)(int) = nullptr;
int (VLC_CDECL* VLC_TimeGet)(int) = nullptr;
int (VLC_CDECL* VLC_TimeSet)(int, int, vlc_bool_t) = nullptr;
int (VLC_CDECL* VLC_VariableGet)(int, const char*, vlc_value_t*) = nullptr;
int (VLC_CDECL* VLC_VariableSet)(int, const char*, vlc_value_t) = nullptr;
int (VLC_CDECL* VLC_VariableType)(int, const char*, int*) = nullptr;
const char* (VLC_CDECL* VLC_Version)() = nullptr;
int (VLC_CDECL* VLC_VolumeGet)(int) = nullptr;
int (VLC_CDECL* VLC_VolumeMute)(int) = nullptr;
int (VLC_CDECL* VLC_VolumeSet)(int, int) = nullptr;

bool FindVLCDir() {
    const std::string besideProgram = platform::ProgramFolder() + "VLC" + platform::PathSeparator;
    if (platform::FileExists(besideProgram + kLibraryFileName)) {
        VLCDir = besideProgram;
        return true;
    }
    std::optional<std::string> installDir = platform::ReadMachineRegistryValue(kInstallKey, kInstallValue);
    // A value of no bytes names no folder.
    if (!installDir || installDir->empty()) return false;
    // The stored size counts the text's terminating NUL, which gives way to the separator.
    VLCDir = *installDir;
    VLCDir.back() = platform::PathSeparator;
    return true;
}

std::string GetVLCDir() {
    if (VLCDir.empty()) FindVLCDir();
    return VLCDir;
}

int32_t LoadVLCLibrary() {
    if (!VLCHandle) {
        VLCHandle = platform::LoadDynamicLibrary(kLibraryFileName);
        if (!VLCHandle && FindVLCDir()) VLCHandle = platform::LoadDynamicLibrary(VLCDir + kLibraryFileName);
    }
    if (VLCHandle) return kVLCLoaded;
    VLCResult = kVLCNotFound;
    return kVLCNotFound;
}

int32_t BindVLCEntry(const char* name, platform::LibraryEntry& entry) {
    if (!VLCHandle) {
        int32_t loaded = LoadVLCLibrary();
        if (loaded != kVLCLoaded) return loaded;
    }
    entry = platform::FindLibraryEntry(VLCHandle, name);
    if (!entry) {
        VLCResult = kVLCIncomplete;
        return kVLCIncomplete;
    }
    return kVLCLoaded;
}

int32_t LoadVLC(const StandInBinding& standIn) {
    VLCResult = kVLCLoaded;
    if (LoadVLCLibrary() != kVLCLoaded) return VLCResult;
    // Every name is resolved, also after a missing one, so that the library's
    // other entry points are all bound.
    Bind("rootwrap", rootwrap);
    Bind("VLC_AddIntf", VLC_AddIntf);
    Bind("VLC_AddTarget", VLC_AddTarget);
    Bind("VLC_CleanUp", VLC_CleanUp);
    Bind("VLC_CompileBy", VLC_CompileBy);
    Bind("VLC_CompileDomain", VLC_CompileDomain);
    Bind("VLC_CompileHost", VLC_CompileHost);
    Bind("VLC_Compiler", VLC_Compiler);
    Bind("VLC_Create", VLC_Create);
    Bind("VLC_Destroy", VLC_Destroy);
    Bind("VLC_Die", VLC_Die);
    Bind("VLC_Error", VLC_Error);
    Bind("VLC_FullScreen", VLC_FullScreen);
    Bind("VLC_Init", VLC_Init);
    Bind("VLC_IsPlaying", VLC_IsPlaying);
    Bind("VLC_LengthGet", VLC_LengthGet);
    Bind("VLC_Pause", VLC_Pause);
    Bind("VLC_Play", VLC_Play);
    Bind("VLC_PlaylistClear", VLC_PlaylistClear);
    Bind("VLC_PlaylistIndex", VLC_PlaylistIndex);
    Bind("VLC_PlaylistNext", VLC_PlaylistNext);
    Bind("VLC_PlaylistNumberOfItems", VLC_PlaylistNumberOfItems);
    Bind("VLC_PlaylistPrev", VLC_PlaylistPrev);
    Bind("VLC_PositionGet", VLC_PositionGet);
    Bind("VLC_PositionSet", VLC_PositionSet);
    Bind("VLC_SpeedFaster", VLC_SpeedFaster);
    Bind("VLC_SpeedSlower", VLC_SpeedSlower);
    Bind("VLC_Stop", VLC_Stop);
    Bind("VLC_TimeGet", VLC_TimeGet);
    Bind("VLC_TimeSet", VLC_TimeSet);
    Bind("VLC_VariableGet", VLC_VariableGet);
    Bind("VLC_VariableSet", VLC_VariableSet);
    Bind("VLC_VariableType", VLC_VariableType);
    Bind("VLC_Version", VLC_Version);
    Bind("VLC_VolumeGet", VLC_VolumeGet);
    Bind("VLC_VolumeMute", VLC_VolumeMute);
    Bind("VLC_VolumeSet", VLC_VolumeSet);
    if (VLCResult == kVLCIncomplete && standIn && standIn(VLCHandle)) VLCResult = kVLCLoaded;
    return VLCResult;
}

void InstallRecorderCalls(const RecorderCalls& calls) {
    VLC_Create = calls.Create;
    VLC_Init = calls.Init;
    VLC_VariableSet = calls.VariableSet;
    VLC_PlaylistClear = calls.PlaylistClear;
    VLC_AddTarget = calls.AddTarget;
    VLC_Play = calls.Play;
    VLC_CleanUp = calls.CleanUp;
    VLC_Stop = calls.Stop;
}
