// Channel lists in the M3U form: IPTV services' lists and Kellomar's "Tuner.m3u".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace schedule {

struct ChannelEntry {
    std::string Name, TvgId, TvgName, Group;
    // The media address; with option lines, the address then each "#EXTVLCOPT:" line,
    // joined with CR LF, as the recorder reads a multi-line address.
    std::string Address;
    // The number the list gives the channel (tvg-chno) and the address of its logo (tvg-logo).
    std::string Number{}, Logo{};

    bool operator==(const ChannelEntry&) const = default;
};

// The entries of a list, in UTF-8 whatever the list's code page (UTF-8 or Windows-1252)
// and line ends. An entry without a name, or a name without an address, is skipped.
std::vector<ChannelEntry> ReadM3u(std::string_view content);

}  // namespace schedule
