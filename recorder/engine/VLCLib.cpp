/*
 * Finds, loads and binds the engine library into a VLCBinding, which holds the folder, the library
 * handle, a result code and one function pointer per entry point. LoadVLC resets the result, loads
 * the library once, and resolves each name through BindVLCEntry, which marks the binding
 * incomplete on any missing entry. The standIn callback may then accept an incomplete library, and
 * InstallRecorderCalls can overwrite the eight recorder calls afterwards.
 */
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

// A pointer whose name is absent is set to null; the pointer keeps its old value only when the
// library could not be loaded at all.
template <typename Procedure>
void Bind(VLCBinding& vlc, const char* name, Procedure& variable) {
    platform::LibraryEntry entry = nullptr;
    if (BindVLCEntry(vlc, name, entry) != kVLCNotFound) variable = reinterpret_cast<Procedure>(entry);
}

}  // namespace

// A VLC folder beside the program that holds the library wins over the registry's install folder;
// when neither is found VLCDir is left as it was and false is returned.
bool FindVLCDir(VLCBinding& vlc) {
    const std::string besideProgram = platform::ProgramFolder() + "VLC" + platform::PathSeparator;
    if (platform::FileExists(besideProgram + kLibraryFileName)) {
        vlc.VLCDir = besideProgram;
        return true;
    }
    std::optional<std::string> installDir = platform::ReadMachineRegistryValue(kInstallKey, kInstallValue);
    // A value of no bytes names no folder.
    if (!installDir || installDir->empty()) return false;
    // The stored size counts the text's terminating NUL, which gives way to the separator.
    vlc.VLCDir = *installDir;
    // For example, a stored text of "X" plus its NUL becomes "X" followed by the separator, so the
    // folder always ends in a separator.
    vlc.VLCDir.back() = platform::PathSeparator;
    return true;
}

// The search runs only while no folder is known, so an empty result is searched again on the next
// call.
std::string GetVLCDir(VLCBinding& vlc) {
    if (vlc.VLCDir.empty()) FindVLCDir(vlc);
    return vlc.VLCDir;
}

// Loads at most once per binding: first by the bare file name, then from the folder FindVLCDir
// finds. Success leaves VLCResult as it was; failure sets it to kVLCNotFound.
int32_t LoadVLCLibrary(VLCBinding& vlc) {
    if (!vlc.VLCHandle) {
        vlc.VLCHandle = platform::LoadDynamicLibrary(kLibraryFileName);
        if (!vlc.VLCHandle && FindVLCDir(vlc))
            vlc.VLCHandle = platform::LoadDynamicLibrary(vlc.VLCDir + kLibraryFileName);
    }
    if (vlc.VLCHandle) return kVLCLoaded;
    vlc.VLCResult = kVLCNotFound;
    return kVLCNotFound;
}

// Loads the library on demand; a missing name sets VLCResult to kVLCIncomplete, which stays until
// LoadVLC resets it.
int32_t BindVLCEntry(VLCBinding& vlc, const char* name, platform::LibraryEntry& entry) {
    if (!vlc.VLCHandle) {
        int32_t loaded = LoadVLCLibrary(vlc);
        if (loaded != kVLCLoaded) return loaded;
    }
    entry = platform::FindLibraryEntry(vlc.VLCHandle, name);
    if (!entry) {
        vlc.VLCResult = kVLCIncomplete;
        return kVLCIncomplete;
    }
    return kVLCLoaded;
}

int32_t LoadVLC(VLCBinding& vlc, const StandInBinding& standIn) {
    // Reset first: with the library loaded, the binds below can only turn the result into
    // kVLCIncomplete.
    vlc.VLCResult = kVLCLoaded;
    if (LoadVLCLibrary(vlc) != kVLCLoaded) return vlc.VLCResult;
    // Every name is resolved, also after a missing one, so that the library's
    // other entry points are all bound.
    Bind(vlc, "rootwrap", vlc.rootwrap);
    Bind(vlc, "VLC_AddIntf", vlc.VLC_AddIntf);
    Bind(vlc, "VLC_AddTarget", vlc.VLC_AddTarget);
    Bind(vlc, "VLC_CleanUp", vlc.VLC_CleanUp);
    Bind(vlc, "VLC_CompileBy", vlc.VLC_CompileBy);
    Bind(vlc, "VLC_CompileDomain", vlc.VLC_CompileDomain);
    Bind(vlc, "VLC_CompileHost", vlc.VLC_CompileHost);
    Bind(vlc, "VLC_Compiler", vlc.VLC_Compiler);
    Bind(vlc, "VLC_Create", vlc.VLC_Create);
    Bind(vlc, "VLC_Destroy", vlc.VLC_Destroy);
    Bind(vlc, "VLC_Die", vlc.VLC_Die);
    Bind(vlc, "VLC_Error", vlc.VLC_Error);
    Bind(vlc, "VLC_FullScreen", vlc.VLC_FullScreen);
    Bind(vlc, "VLC_Init", vlc.VLC_Init);
    Bind(vlc, "VLC_IsPlaying", vlc.VLC_IsPlaying);
    Bind(vlc, "VLC_LengthGet", vlc.VLC_LengthGet);
    Bind(vlc, "VLC_Pause", vlc.VLC_Pause);
    Bind(vlc, "VLC_Play", vlc.VLC_Play);
    Bind(vlc, "VLC_PlaylistClear", vlc.VLC_PlaylistClear);
    Bind(vlc, "VLC_PlaylistIndex", vlc.VLC_PlaylistIndex);
    Bind(vlc, "VLC_PlaylistNext", vlc.VLC_PlaylistNext);
    Bind(vlc, "VLC_PlaylistNumberOfItems", vlc.VLC_PlaylistNumberOfItems);
    Bind(vlc, "VLC_PlaylistPrev", vlc.VLC_PlaylistPrev);
    Bind(vlc, "VLC_PositionGet", vlc.VLC_PositionGet);
    Bind(vlc, "VLC_PositionSet", vlc.VLC_PositionSet);
    Bind(vlc, "VLC_SpeedFaster", vlc.VLC_SpeedFaster);
    Bind(vlc, "VLC_SpeedSlower", vlc.VLC_SpeedSlower);
    Bind(vlc, "VLC_Stop", vlc.VLC_Stop);
    Bind(vlc, "VLC_TimeGet", vlc.VLC_TimeGet);
    Bind(vlc, "VLC_TimeSet", vlc.VLC_TimeSet);
    Bind(vlc, "VLC_VariableGet", vlc.VLC_VariableGet);
    Bind(vlc, "VLC_VariableSet", vlc.VLC_VariableSet);
    Bind(vlc, "VLC_VariableType", vlc.VLC_VariableType);
    Bind(vlc, "VLC_Version", vlc.VLC_Version);
    Bind(vlc, "VLC_VolumeGet", vlc.VLC_VolumeGet);
    Bind(vlc, "VLC_VolumeMute", vlc.VLC_VolumeMute);
    Bind(vlc, "VLC_VolumeSet", vlc.VLC_VolumeSet);
    // Only an incomplete library reaches this test, since a not-found one returned above; it
    // counts as loaded when standIn is set and accepts the handle.
    if (vlc.VLCResult == kVLCIncomplete && standIn && standIn(vlc.VLCHandle)) vlc.VLCResult = kVLCLoaded;
    return vlc.VLCResult;
}

// Only the eight recorder calls and the UTF-8 flag are replaced; every other bound entry point
// keeps what LoadVLC found.
void InstallRecorderCalls(VLCBinding& vlc, const RecorderCalls& calls) {
    vlc.VLC_Create = calls.Create;
    vlc.VLC_Init = calls.Init;
    vlc.VLC_VariableSet = calls.VariableSet;
    vlc.VLC_PlaylistClear = calls.PlaylistClear;
    vlc.VLC_AddTarget = calls.AddTarget;
    vlc.VLC_Play = calls.Play;
    vlc.VLC_CleanUp = calls.CleanUp;
    vlc.VLC_Stop = calls.Stop;
    vlc.TextsInUtf8 = calls.TextsInUtf8;
}
