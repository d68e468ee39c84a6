// guide import, then the recordings of titles recorded at every airing.
#include <SQLiteCpp/Transaction.h>

#include "scheduler/Commands.h"
#include "scheduler/GuideFollow.h"
#include "scheduler/GuideStore.h"
#include "scheduler/SeriesStore.h"

namespace schedule {

void ImportGuideCommand(SQLite::Database& database, const std::string& path, std::ostream& out) {
    GuideImportCounts counts;
    try {
        counts = ImportGuide(database, path);
    } catch (const GuideReadError& error) {
        throw CommandError(error.what());
    }
    out << "guide: " << counts.read.programmes << " programmes on " << counts.read.channels << " channels ("
        << counts.linkedChannels << " linked to a channel of the list)";
    if (counts.read.skipped > 0) out << ", " << counts.read.skipped << " skipped without a start or title";
    out << '\n';
    FollowGuide(database, Now(), out);
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    const size_t added = ExpandSeries(database, Now()).size();
    transaction.commit();
    if (added > 0) out << added << " recording(s) added for titles recorded at every airing\n";
}

}  // namespace schedule
