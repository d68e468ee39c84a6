// Reading of the playlist: every line is matched by its first letters, and the
// option lines by a few letters at fixed positions, as the writer spells them.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Files.h"
#include "tuner/FixedText.h"
#include "tuner/PlaylistNumbers.h"
#include "tuner/PresetList.h"

namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view line, std::string_view lowerPrefix) {
    return line.size() >= lowerPrefix.size() &&
           std::equal(lowerPrefix.begin(), lowerPrefix.end(), line.begin(),
                      [](char wanted, char c) { return AsciiLower(c) == wanted; });
}

bool EqualsNoCase(std::string_view line, std::string_view lower) {
    return line.size() == lower.size() && StartsWithNoCase(line, lower);
}

// One line per call: a line end is CR LF or a lone LF and is not part of the line;
// a last line without an end is still a line.
class LineReader {
public:
    explicit LineReader(std::string_view text) : m_text(text) {}

    std::optional<std::string_view> Next() {
        if (m_position >= m_text.size()) return std::nullopt;
        size_t end = m_text.find('\n', m_position);
        if (end == std::string_view::npos) end = m_text.size();
        std::string_view line = m_text.substr(m_position, end - m_position);
        if (end < m_text.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        m_position = end + 1;
        return line;
    }

private:
    std::string_view m_text;
    size_t m_position = 0;
};

// The letter at a position, or nothing beyond the end of the line.
bool At(std::string_view line, size_t position, char letter) {
    return position < line.size() && line[position] == letter;
}

// The value after the "=" expected at `position`; -1 when the "=" is elsewhere.
int32_t IntegerAt(std::string_view line, size_t position) {
    if (!At(line, position, '=')) return -1;
    return tuner::ParseLeadingInteger(line.substr(position + 1));
}

float RealAt(std::string_view line, size_t position) {
    if (!At(line, position, '=')) return 0.0f;
    return tuner::ToFiniteFloat(tuner::ParseLeadingReal(line.substr(position + 1)));
}

// "#EXTVLCOPT:dshow-" is 17 characters long: the option's name begins at 17.
void ApplyOption(CapturePreset& preset, std::string_view line) {
    if (line.size() <= 17) return;
    switch (line[17]) {
    case 'a':
        if (At(line, 18, 'd') && At(line, 21, '='))
            tuner::CopyText(preset.szADev, line.substr(22));
        else if (At(line, 18, 'u') && At(line, 23, 'i'))
            preset.nAudioInput = IntegerAt(line, 28);
        else if (At(line, 18, 'u') && At(line, 23, 'o'))
            preset.nAudioOutput = IntegerAt(line, 29);
        break;
    case 'c':
        if (At(line, 18, 'a'))
            preset.nCaching = IntegerAt(line, 24);
        else if (At(line, 18, 'o'))
            preset.bConfig = 1;
        break;
    case 'f':
        preset.fFps = RealAt(line, 20);
        break;
    case 't':
        if (line.size() == 22)
            preset.bTuner = 1;
        else if (At(line, 23, 'i'))
            preset.nTunerInput = IntegerAt(line, 28);
        else if (At(line, 23, 'c') && At(line, 24, 'h'))
            preset.nTunerChannel = IntegerAt(line, 30);
        else if (At(line, 23, 'c') && At(line, 24, 'o'))
            preset.nTunerCountry = IntegerAt(line, 30);
        break;
    case 'v':
        if (At(line, 18, 'd') && At(line, 21, '='))
            tuner::CopyText(preset.szVDev, line.substr(22));
        else if (At(line, 18, 'i') && At(line, 23, 'i'))
            preset.nVideoInput = IntegerAt(line, 28);
        else if (At(line, 18, 'i') && At(line, 23, 'o'))
            preset.nVideoOutput = IntegerAt(line, 29);
        break;
    default:  // "ch" (chroma) and "s" (picture size) carry values the preset does not hold
        break;
    }
}

// "#EXTVLCOPT:no-dshow-" is 20 characters long: the switch's name begins at 20.
void ApplyClearedSwitch(CapturePreset& preset, std::string_view line) {
    if (At(line, 20, 'c'))
        preset.bConfig = 0;
    else if (At(line, 20, 't'))
        preset.bTuner = 0;
}

}  // namespace

bool CPresetList::Load(const char* path) {
    std::optional<std::string> text = platform::ReadSharedFile(path);
    if (!text) return false;
    LineReader lines(*text);
    if (!EqualsNoCase(lines.Next().value_or(std::string_view()), "#extm3u")) return true;

    m_pCurrent = m_pFirst;
    while (std::optional<std::string_view> next = lines.Next()) {
        std::string_view line = *next;
        if (EqualsNoCase(line, "dshow://")) {
            m_pCurrent = Append();
        } else if (StartsWithNoCase(line, "#extinf:")) {
            tuner::CopyText(m_pCurrent->szName, line.substr(8));
        } else if (StartsWithNoCase(line, "#extvlcopt:dshow")) {
            ApplyOption(*m_pCurrent, line);
        } else if (StartsWithNoCase(line, "#extvlcopt:no-dshow")) {
            ApplyClearedSwitch(*m_pCurrent, line);
        }
    }
    return true;
}
