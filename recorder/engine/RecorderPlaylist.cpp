#include "recorder/engine/RecorderPlaylist.h"

#include "platform/Files.h"
#include "recorder/TextLines.h"
#include "vcl/rtl/SysUtils.h"

namespace {

const char kLineBreak[] = "\r\n";

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + kLineBreak;
    return text;
}

}  // namespace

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
        throw vcl::EFCreateError("Impossible de cr\xE9" "er le fichier " + path);
}
