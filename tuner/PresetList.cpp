/*
 * Keeps a singly linked chain of heap presets that always ends with a draft preset. The
 * constructor creates the draft, and Append links a fresh preset after it, so the old draft
 * becomes listed. RemoveAt unlinks listed presets and finds them by walking from m_pFirst. The
 * destructor deletes the chain node by node.
 */
#include "tuner/PresetList.h"

#include <cstring>

CPresetList::CPresetList() : m_pFirst(new CapturePreset), m_pCurrent(m_pFirst), m_pLast(m_pFirst) { InitPreset(m_pFirst); }

CPresetList::~CPresetList() {
    while (m_pFirst) {
        CapturePreset* next = m_pFirst->pNext;
        delete m_pFirst;
        m_pFirst = next;
    }
}

void CPresetList::InitPreset(CapturePreset* preset) {
    std::memset(preset, 0, sizeof *preset);
    std::strcpy(preset->szName, "0,000 - Nouveau");
    preset->nCaching = 200;
    preset->fFps = 0.0f;
    preset->bConfig = 0;
    preset->bTuner = 0;
    preset->nTunerChannel = 0;
    preset->nTunerCountry = 33;
    preset->nTunerInput = 0;
    preset->nVideoInput = -1;
    preset->nAudioInput = -1;
    preset->nVideoOutput = -1;
    preset->nAudioOutput = -1;
    preset->pNext = nullptr;
}

CapturePreset* CPresetList::Last() const { return m_pLast; }

CapturePreset* CPresetList::At(int position) const {
    CapturePreset* preset = m_pFirst;
    for (int i = 0; preset && i < position; ++i) preset = preset->pNext;
    // Beyond the chain the walk ends on null: e.g. with two listed presets, position 2 gives the
    // draft and position 3 gives null.
    return position < 0 ? nullptr : preset;
}

CapturePreset* CPresetList::Append() {
    CapturePreset* preset = new CapturePreset;
    InitPreset(preset);
    m_pLast->pNext = preset;
    m_pLast = preset;
    return preset;
}

void CPresetList::RemoveAt(int position) {
    CapturePreset* removed = At(position);
    // The draft preset stays: the chain is never empty and always ends with it.
    if (!removed || !removed->pNext) return;
    if (removed == m_pFirst) {
        m_pFirst = removed->pNext;
    } else {
        // The predecessor exists because removed sits at a position above 0.
        At(position - 1)->pNext = removed->pNext;
    }
    // Load writes through m_pCurrent, so it must not be left pointing at the deleted preset.
    if (m_pCurrent == removed) m_pCurrent = m_pFirst;
    delete removed;
}
