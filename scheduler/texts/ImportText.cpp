#include "scheduler/texts/ImportText.h"

#include <sstream>

namespace schedule {

namespace {

void ChannelsText(const ChannelImportCounts& counts, const std::string& shownLocation, std::ostream& out) {
    out << "channels: " << counts.added << " added, " << counts.updated << " updated from " << shownLocation << "; "
        << counts.linked << " of " << counts.channels << " linked to the guide\n";
}

void UnreadableTimesText(const GuideReadCounts& read, std::ostream& out) {
    const size_t unreadable = read.unreadableStarts + read.unreadableStops;
    if (unreadable == 0) return;
    out << unreadable << " unreadable time(s): " << read.unreadableStarts << " programme(s) skipped, "
        << read.unreadableStops << " kept without their stop";
    for (const UnreadableTime& time : read.firstUnreadable) out << "; line " << time.Line << ": \"" << time.Text << '"';
    out << '\n';
}

void GuideText(const GuideImport& outcome, std::ostream& out) {
    const GuideImportCounts& counts = outcome.Counts;
    out << "guide: " << counts.storedProgrammes << " programmes on " << counts.storedChannels << " channels ("
        << counts.linkedChannels << " linked to a channel of the list)";
    if (counts.read.withoutTitle > 0) out << ", " << counts.read.withoutTitle << " skipped without a channel or title";
    out << '\n';
    UnreadableTimesText(counts.read, out);
    if (outcome.Followed.moved > 0) out << outcome.Followed.moved << " recording(s) moved with the guide\n";
    if (outcome.Followed.cancelled > 0)
        out << outcome.Followed.cancelled
            << " recording(s) cancelled: the guide no longer lists their programme (see list)\n";
    if (outcome.RecordingsAdded > 0)
        out << outcome.RecordingsAdded << " recording(s) added for titles recorded at every airing\n";
}

}  // namespace

std::string ImportText(const ImportOutcome& outcome, const std::string& shownLocation) {
    std::ostringstream out;
    if (const auto* channels = std::get_if<ChannelImportCounts>(&outcome))
        ChannelsText(*channels, shownLocation, out);
    else
        GuideText(std::get<GuideImport>(outcome), out);
    return out.str();
}

}  // namespace schedule
