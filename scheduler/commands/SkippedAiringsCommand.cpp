// list --airings: the airings that titles recorded for new episodes only pass over.
#include "scheduler/commands/Commands.h"
#include "scheduler/store/SeriesStore.h"

namespace schedule {

// With nothing skipped, a single message is printed. Otherwise a heading comes first, then one
// indented line per airing: start date and time, stop hour and minute, channel, title with any
// episode label, and the rendered reason.
void ListSkippedAiringsCommand(SQLite::Database& database, const Catalogue& texts, std::ostream& out) {
    const std::vector<SkippedAiring> skipped = SkippedAirings(database, Now());
    if (skipped.empty()) {
        out << texts.Render({"list.nothing-skipped"}) << '\n';
        return;
    }
    out << texts.Render({"list.skipped"}) << '\n';
    for (const SkippedAiring& airing : skipped)
        out << "    " << FormatLocalMinutes(airing.Start) << "  " << FormatLocalPattern(airing.Stop, "%H:%M") << "  "
            << airing.ChannelName << "  " << airing.Title << (airing.EpisodeLabel.empty() ? "" : " " + airing.EpisodeLabel)
            << ": " << texts.Render(airing.Reason) << '\n';
}

}  // namespace schedule
