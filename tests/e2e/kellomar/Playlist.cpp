/*
 * Builds Tuner.m3u texts: PlaylistText writes the header line, then the lines of EntryText for
 * each Entry in order, every line ended by CR LF.
 */
#include "Playlist.h"

std::string EntryText(const Entry& e) {
    std::string text;
    auto line = [&text](const std::string& content) { text += content + "\r\n"; };
    line("#EXTINF:" + e.name);
    line("#EXTVLCOPT:dshow-vdev=" + e.vdev);
    line("#EXTVLCOPT:dshow-adev=" + e.adev);
    // Size and chroma have no Entry field, so they are always written empty.
    line("#EXTVLCOPT:dshow-size=");
    line("#EXTVLCOPT:dshow-caching=" + e.caching);
    line("#EXTVLCOPT:dshow-chroma=");
    line("#EXTVLCOPT:dshow-fps=" + e.fps);
    // A true flag writes the option itself; a false one writes its no- form.
    line(std::string("#EXTVLCOPT:") + (e.config ? "" : "no-") + "dshow-config");
    line(std::string("#EXTVLCOPT:") + (e.tuner ? "" : "no-") + "dshow-tuner");
    line("#EXTVLCOPT:dshow-tuner-channel=" + std::to_string(e.channel));
    line("#EXTVLCOPT:dshow-tuner-country=" + std::to_string(e.country));
    line("#EXTVLCOPT:dshow-tuner-input=" + std::to_string(e.input));
    line("#EXTVLCOPT:dshow-video-input=" + std::to_string(e.videoInput));
    line("#EXTVLCOPT:dshow-audio-input=" + std::to_string(e.audioInput));
    line("#EXTVLCOPT:dshow-video-output=" + std::to_string(e.videoOutput));
    line("#EXTVLCOPT:dshow-audio-output=" + std::to_string(e.audioOutput));
    line("dshow://");
    return text;
}

// With no entries, the text is just the header line.
std::string PlaylistText(std::initializer_list<Entry> entries) {
    std::string text = "#EXTM3U\r\n";
    for (const Entry& entry : entries) text += EntryText(entry);
    return text;
}
