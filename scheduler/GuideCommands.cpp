// guide import, then the recordings of titles recorded at every airing.
#include <SQLiteCpp/Transaction.h>

#include "scheduler/Commands.h"
#include "scheduler/GuideFollow.h"
#include "scheduler/GuideStore.h"
#include "scheduler/SeriesStore.h"
#include "scheduler/Settings.h"

namespace schedule {

namespace {

// Unreadable starts have already cost their programme, while unreadable stops left it without an
// end; the first samples follow with their line numbers, and nothing is written when there are
// none.
void ReportUnreadable(const GuideReadCounts& read, std::ostream& out) {
    const size_t unreadable = read.unreadableStarts + read.unreadableStops;
    if (unreadable == 0) return;
    out << unreadable << " unreadable time(s): " << read.unreadableStarts << " programme(s) skipped, "
        << read.unreadableStops << " kept without their stop";
    for (const UnreadableTime& time : read.firstUnreadable) out << "; line " << time.Line << ": \"" << time.Text << '"';
    out << '\n';
}

}  // namespace

void ImportGuideCommand(SQLite::Database& database, const std::string& location, std::ostream& out,
                        const FetchLimits& limits) {
    GuideImportCounts counts;
    // A read error passes on unchanged; an input error adds that the stored guide is untouched,
    // since the import's transaction is not committed and rolls back.
    try {
        counts = ImportGuide(database, location, limits);
    } catch (const GuideReadError& error) {
        throw CommandError(error.what());
    } catch (const InputError& error) {
        throw CommandError(std::string(error.what()) + "; the guide kept before is unchanged");
    }
    out << "guide: " << counts.storedProgrammes << " programmes on " << counts.storedChannels << " channels ("
        << counts.linkedChannels << " linked to a channel of the list)";
    if (counts.read.withoutTitle > 0) out << ", " << counts.read.withoutTitle << " skipped without a channel or title";
    out << '\n';
    ReportUnreadable(counts.read, out);
    FollowGuide(database, Now(), out);
    // Series expansion and pruning share one immediate transaction, so both are stored or neither
    // is.
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    const size_t added = ExpandSeries(database, Now()).size();
    // The guide's past is kept for a bounded time: what was recorded stays known through the recordings.
    PruneGuide(database, Now() - std::chrono::days(ReadNumberSetting(database, "guide-past-days")));
    transaction.commit();
    if (added > 0) out << added << " recording(s) added for titles recorded at every airing\n";
}

}  // namespace schedule
