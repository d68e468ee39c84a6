// Small file helpers for the playlist tests: a private folder and raw bytes.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "tuner/PresetList.h"

namespace tuner_test {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "presets-XXXXXX").string();
        if (mkdtemp(pattern.data())) m_path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Listed presets: every preset but the draft preset at the end.
inline int ListedCount(const CPresetList& list) {
    int count = 0;
    while (list.At(count) != list.Last()) ++count;
    return count;
}

// Every field of a preset but its link, in one comparable text (floats exactly).
inline std::string Describe(const CapturePreset& preset) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "name=[%s] vdev=[%s] adev=[%s] caching=%d fps=%a config=%d tuner=%d channel=%d country=%d "
                  "input=%d video-in=%d audio-in=%d video-out=%d audio-out=%d",
                  preset.szName, preset.szVDev, preset.szADev, preset.nCaching, static_cast<double>(preset.fFps),
                  preset.bConfig, preset.bTuner, preset.nTunerChannel, preset.nTunerCountry, preset.nTunerInput,
                  preset.nVideoInput, preset.nAudioInput, preset.nVideoOutput, preset.nAudioOutput);
    return text;
}

inline std::string DefaultDescription() {
    CapturePreset preset;
    CPresetList::InitPreset(&preset);
    return Describe(preset);
}

}  // namespace tuner_test
