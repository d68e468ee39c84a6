// Writing of the playlist: 17 lines per listed preset, in VLC's extended form.
#include <cstring>
#include <string>
#include <string_view>

#include "platform/Files.h"
#include "tuner/PlaylistNumbers.h"
#include "tuner/PresetList.h"

namespace {

// The file is written as text mode would on Windows, whatever platform writes it.
constexpr std::string_view kLineEnd = "\r\n";

template <size_t Size>
std::string_view FieldText(const char (&field)[Size]) {
    // The length stops at the first zero or at the field's size, so a field without a zero is read
    // no further than its array.
    return std::string_view(field, strnlen(field, Size));
}

void AddLine(std::string& out, std::string_view head, std::string_view value = {}) {
    out.append(head);
    out.append(value);
    out.append(kLineEnd);
}

// The order and spellings must stay as they are: the reader picks options by letters at fixed
// offsets after these prefixes, and the tests compare whole files.
void AddEntry(std::string& out, const CapturePreset& preset) {
    using tuner::FormatInteger;
    AddLine(out, "#EXTINF:", FieldText(preset.szName));
    AddLine(out, "#EXTVLCOPT:dshow-vdev=", FieldText(preset.szVDev));
    AddLine(out, "#EXTVLCOPT:dshow-adev=", FieldText(preset.szADev));
    AddLine(out, "#EXTVLCOPT:dshow-size=");
    AddLine(out, "#EXTVLCOPT:dshow-caching=", FormatInteger(preset.nCaching));
    AddLine(out, "#EXTVLCOPT:dshow-chroma=");
    AddLine(out, "#EXTVLCOPT:dshow-fps=", tuner::FormatFixed(preset.fFps));
    // Any nonzero byte counts as on; off is written in the "no-" form rather than left out.
    AddLine(out, preset.bConfig ? "#EXTVLCOPT:dshow-config" : "#EXTVLCOPT:no-dshow-config");
    AddLine(out, preset.bTuner ? "#EXTVLCOPT:dshow-tuner" : "#EXTVLCOPT:no-dshow-tuner");
    AddLine(out, "#EXTVLCOPT:dshow-tuner-channel=", FormatInteger(preset.nTunerChannel));
    AddLine(out, "#EXTVLCOPT:dshow-tuner-country=", FormatInteger(preset.nTunerCountry));
    AddLine(out, "#EXTVLCOPT:dshow-tuner-input=", FormatInteger(preset.nTunerInput));
    AddLine(out, "#EXTVLCOPT:dshow-video-input=", FormatInteger(preset.nVideoInput));
    AddLine(out, "#EXTVLCOPT:dshow-audio-input=", FormatInteger(preset.nAudioInput));
    AddLine(out, "#EXTVLCOPT:dshow-video-output=", FormatInteger(preset.nVideoOutput));
    AddLine(out, "#EXTVLCOPT:dshow-audio-output=", FormatInteger(preset.nAudioOutput));
    AddLine(out, "dshow://");
}

}  // namespace

SaveOutcome CPresetList::Save(const char* path) const {
    std::string content;
    AddLine(content, "#EXTM3U");
    // Stops at the preset with no successor, the draft, so an empty list writes the header alone.
    for (const CapturePreset* preset = m_pFirst; preset->pNext; preset = preset->pNext)
        AddEntry(content, *preset);
    // The whole text is built before the single call. RewriteFile's result becomes Failure, and
    // the outcome is true only when Failure is empty.
    return {platform::RewriteFile(path, content)};
}
