// Capture presets and the playlist ".\Listes\Tuner.m3u" that holds them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// One preset; the fixed text fields keep their sizes (terminating zero included).
struct CapturePreset {
    char szName[32];
    char szVDev[88];
    char szADev[84];
    int32_t nCaching;
    float fFps;
    uint8_t bConfig;
    uint8_t bTuner;
    int32_t nTunerChannel;
    int32_t nTunerCountry;
    int32_t nTunerInput;
    int32_t nVideoInput;
    int32_t nAudioInput;
    int32_t nVideoOutput;
    int32_t nAudioOutput;
    CapturePreset* pNext;
};

// How a save ended: true when the file was written; otherwise why not, in the system's words.
struct SaveOutcome {
    std::optional<std::string> Failure;
    explicit operator bool() const { return !Failure; }
};

// The chain of presets; its last preset is the draft preset, never listed nor written.
class CPresetList {
public:
    CPresetList();
    ~CPresetList();
    CPresetList(const CPresetList&) = delete;
    CPresetList& operator=(const CPresetList&) = delete;

    static void InitPreset(CapturePreset* preset);
    CapturePreset* Last() const;
    // Zero-based; with N listed presets, position N is the draft preset; null beyond.
    CapturePreset* At(int position) const;
    CapturePreset* Append();
    // Listed presets only: the draft preset and positions outside the chain stay.
    void RemoveAt(int position);

    // True when the file could be opened for reading, whatever its contents.
    bool Load(const char* path);
    // Replaces the old file in one step, or rewrites it in place where only that
    // is allowed; the file keeps its attributes.
    SaveOutcome Save(const char* path) const;

private:
    CapturePreset* m_pFirst;
    CapturePreset* m_pCurrent;
    // The draft preset, which no removal takes away: appending never walks the chain.
    CapturePreset* m_pLast;
};
