/*
 * Forgets one history entry and lets the rules plan again inside the same immediate transaction,
 * so the forgetting and any new recordings commit together or not at all.
 */
#include "scheduler/usecases/Forget.h"

#include <SQLiteCpp/Transaction.h>

#include <string>

#include "scheduler/store/SeriesStore.h"
#include "scheduler/usecases/Refusal.h"

namespace schedule {

Forgotten ForgetEpisode(SQLite::Database& database, int64_t entryId, TimePoint now) {
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    if (!ForgetHistoryEntry(database, entryId))
        throw Refusal(RefusalKind::NotFound, {"refusal.no-history-entry", {{"id", std::to_string(entryId)}}});
    // The entry is read back after ForgetHistoryEntry succeeded, so the answer shows it as the
    // store left it.
    Forgotten forgotten{*FindHistoryEntry(database, entryId), ExpandSeries(database, now)};
    transaction.commit();
    return forgotten;
}

}  // namespace schedule
