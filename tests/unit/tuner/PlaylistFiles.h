// Small helpers for the playlist tests.
#pragma once

#include <cstdio>
#include <string>

#include "tests/unit/TemporaryFolder.h"
#include "tuner/PresetList.h"

namespace tuner_test {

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
