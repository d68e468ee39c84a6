// channels import, channels list.
#include "scheduler/ChannelStore.h"
#include "scheduler/Commands.h"
#include "scheduler/InputBytes.h"

namespace schedule {

namespace {

// Far beyond the largest lists published (a few MB); a list is read whole.
constexpr size_t kLargestList = size_t{256} << 20;

std::string ReadWholeList(const std::string& location, const FetchLimits& limits) {
    try {
        // The read is capped at kLargestList. A failed read throws before anything is imported, so
        // the stored channels stay untouched.
        return InputBytes::Open(location, limits).ReadAll(kLargestList);
    } catch (const InputError& error) {
        throw CommandError(std::string(error.what()) + "; the channels kept before are unchanged");
    }
}

// The first line of an address: option lines would make the list unreadable.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

}  // namespace

void ImportChannelsCommand(SQLite::Database& database, const std::string& path, std::ostream& out,
                           const FetchLimits& limits) {
    const std::vector<ChannelEntry> entries = ReadM3u(ReadWholeList(path, limits));
    // An empty list is refused before the database is touched, so a wrong file cannot wipe out the
    // links.
    if (entries.empty()) throw CommandError(path + " holds no channel (an #EXTINF line followed by an address)");
    const ChannelImportCounts counts = ImportChannels(database, entries);
    out << "channels: " << counts.added << " added, " << counts.updated << " updated from " << path << "; "
        << counts.linked << " of " << counts.channels << " linked to the guide\n";
}

void ListChannelsCommand(SQLite::Database& database, std::ostream& out) {
    for (const StoredChannel& channel : ListChannels(database)) {
        out << channel.Entry.Name;
        if (!channel.Entry.Group.empty()) out << "  [" << channel.Entry.Group << "]";
        if (!channel.GuideId.empty()) out << "  guide: " << channel.GuideId;
        out << "\n    " << FirstLine(channel.Entry.Address);
        // An address with more lines is flagged, since only its first line is shown.
        if (channel.Entry.Address.find('\n') != std::string::npos) out << "  (with option lines)";
        out << '\n';
    }
}

}  // namespace schedule
