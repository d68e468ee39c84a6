// Engine entry points that write each call, with its arguments, to a list
// instead of driving an engine, and a binding that holds them.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "recorder/engine/VLCLib.h"

namespace vlc_test {

inline std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// Run inside VLC_Play and VLC_CleanUp, to look at the world at that moment.
inline std::function<void()>& OnPlay() {
    static std::function<void()> hook;
    return hook;
}
inline std::function<void()>& OnCleanUp() {
    static std::function<void()> hook;
    return hook;
}

inline const int kInstance = 7;

inline std::string Text(const char* text) { return text ? "\"" + std::string(text) + "\"" : "null"; }

inline int VLC_CDECL Create() {
    Calls().push_back("Create");
    return kInstance;
}

inline int VLC_CDECL Init(int instance, int argc, char** argv) {
    Calls().push_back("Init " + std::to_string(instance) + " argc=" + std::to_string(argc) + " argv=" +
                      Text(argv[0]) + "," + Text(argv[1]));
    return 0;
}

// Natively a text's address fills all 8 bytes and lies above 4 GiB, so an
// integer is told apart by its zero upper half.
inline int VLC_CDECL VariableSet(int instance, const char* name, vlc_value_t value) {
    uint64_t raw = 0;
    std::memcpy(&raw, &value, sizeof raw);
    std::string shown;
    if (raw >> 32) {
        const char* text = nullptr;
        std::memcpy(&text, &value, sizeof text);
        shown = "text=" + Text(text);
    } else {
        shown = "int=" + std::to_string(static_cast<int32_t>(raw));
    }
    Calls().push_back("VariableSet " + std::to_string(instance) + " " + Text(name) + " " + shown);
    return 0;
}

inline int VLC_CDECL PlaylistClear(int instance) {
    Calls().push_back("PlaylistClear " + std::to_string(instance));
    return 0;
}

inline int VLC_CDECL AddTarget(int instance, const char* target, const char** options, int count, int mode,
                               int position) {
    std::string array = "null";
    if (options) {
        array = "[";
        for (int i = 0; i < count; ++i) array += (i ? "," : "") + Text(options[i]);
        array += "]";
    }
    Calls().push_back("AddTarget " + std::to_string(instance) + " " + Text(target) + " " + array + " count=" +
                      std::to_string(count) + " mode=" + std::to_string(mode) + " position=" +
                      std::to_string(position));
    return 0;
}

inline int VLC_CDECL Play(int instance) {
    Calls().push_back("Play " + std::to_string(instance));
    if (OnPlay()) OnPlay()();
    return 0;
}

inline int VLC_CDECL CleanUp(int instance) {
    Calls().push_back("CleanUp " + std::to_string(instance));
    if (OnCleanUp()) OnCleanUp()();
    return 0;
}

inline int VLC_CDECL StopPlaying(int instance) {
    Calls().push_back("Stop " + std::to_string(instance));
    return 0;
}

// The functions above, as the recorder's eight calls.
inline RecorderCalls FakeCalls() {
    return {Create, Init, VariableSet, PlaylistClear, AddTarget, Play, CleanUp, StopPlaying};
}

// A binding whose eight recorder calls are the functions above, with the
// engine counted as loaded and its folder known. The list of calls and the
// hooks start empty.
class RecordingEngine {
public:
    explicit RecordingEngine(const std::string& engineFolder = "C:\\Programmes\\VLC\\") {
        Calls().clear();
        OnPlay() = nullptr;
        OnCleanUp() = nullptr;
        binding_.VLCLoaded = true;
        binding_.VLCDir = engineFolder;
        InstallRecorderCalls(binding_, FakeCalls());
    }
    ~RecordingEngine() {
        OnPlay() = nullptr;
        OnCleanUp() = nullptr;
    }
    RecordingEngine(const RecordingEngine&) = delete;
    RecordingEngine& operator=(const RecordingEngine&) = delete;

    VLCBinding& Binding() { return binding_; }

private:
    VLCBinding binding_;
};

inline std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace vlc_test
