// The recorder's option text and media address: line splitting, engine
// settings, the temporary playlist text and field extraction.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "recorder/TextLines.h"
#include "recorder/engine/EngineSettings.h"
#include "recorder/engine/RecorderPlaylist.h"
#include "recorder/uVelmoraUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const std::vector<std::string> lines = SplitTextLines(text);
    for (const std::string& line : lines)
        if (line.find_first_of("\r\n") != std::string::npos) std::abort();
    for (const EngineSetting& setting : CollectEngineSettings(lines))
        if (setting.Name.rfind("conf::", 0) != 0) std::abort();

    // The playlist is "#EXTM3U" and non-empty lines, each ended by CR LF.
    const std::string playlist = RecorderPlaylistText(text);
    if (playlist.rfind("#EXTM3U\r\n", 0) != 0) std::abort();
    for (const std::string& line : SplitTextLines(playlist))
        if (line.empty()) std::abort();
    if (playlist.size() < 2 || playlist.compare(playlist.size() - 2, 2, "\r\n") != 0) std::abort();

    for (int32_t n = -1; n <= 4; ++n) {
        const std::string field = ExtractField(text, n, '=');
        if (field.size() > text.size()) std::abort();
    }
    return 0;
}
