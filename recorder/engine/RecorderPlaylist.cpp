#include "recorder/engine/RecorderPlaylist.h"

#include "platform/Files.h"
#include "recorder/TextLines.h"
#include "recorder/uVelmoraUtils.h"
#include "vcl/rtl/SysUtils.h"

std::string RecorderPlaylistText(const std::string& mediaAddress) {
    std::vector<std::string> lines = SplitTextLines(mediaAddress);
    // The engine applies an entry's option lines to the address that follows them.
    if (!lines.empty()) {
        lines.push_back(lines.front());
        lines.erase(lines.begin());
    }
    lines.insert(lines.begin(), "#EXTM3U");
    // Options meant for watching, which a recording must not take over.
    std::string text = vcl::StringReplaceAll(JoinLines(lines), "#EXTVLCOPT:no-video", "");
    text = vcl::StringReplaceAll(text, "#EXTVLCOPT:ts-es-id-pid", "");
    return JoinLines(NonEmptyLines(SplitTextLines(text)));
}

void WriteRecorderPlaylist(const std::string& path, const std::string& mediaAddress) {
    if (!platform::ReplaceFileAtomically(path, RecorderPlaylistText(mediaAddress)))
        RaiseCannotCreate(path);
}
