// channels import, channels list.
#include <fstream>
#include <iterator>

#include "scheduler/ChannelStore.h"
#include "scheduler/Commands.h"

namespace schedule {

namespace {

std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw CommandError("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The first line of an address: option lines would make the list unreadable.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

}  // namespace

void ImportChannelsCommand(SQLite::Database& database, const std::string& path, std::ostream& out) {
    const std::vector<ChannelEntry> entries = ReadM3u(ReadWholeFile(path));
    if (entries.empty()) throw CommandError(path + " holds no channel (an #EXTINF line followed by an address)");
    const ChannelImportCounts counts = ImportChannels(database, entries);
    out << "channels: " << counts.added << " added, " << counts.updated << " updated from " << path << '\n';
}

void ListChannelsCommand(SQLite::Database& database, std::ostream& out) {
    for (const StoredChannel& channel : ListChannels(database)) {
        out << channel.Entry.Name;
        if (!channel.Entry.Group.empty()) out << "  [" << channel.Entry.Group << "]";
        if (!channel.GuideId.empty()) out << "  guide: " << channel.GuideId;
        out << "\n    " << FirstLine(channel.Entry.Address);
        if (channel.Entry.Address.find('\n') != std::string::npos) out << "  (with option lines)";
        out << '\n';
    }
}

}  // namespace schedule
