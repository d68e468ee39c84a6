/*
 * Imports a channel list or a guide. A list is read whole into memory and parsed as M3U before the
 * store takes its entries. A guide is read by the store itself; recordings planned from it then
 * follow it, the rules expand and the guide's old past is pruned. Read and parse errors become
 * Refusals of kind Unreadable or Invalid, and ImportOfKind picks the import by the source's kind.
 */
#include "scheduler/usecases/Imports.h"

#include <SQLiteCpp/Transaction.h>

#include "scheduler/readers/M3uReader.h"
#include "scheduler/store/SeriesStore.h"
#include "scheduler/store/Settings.h"
#include "scheduler/store/SourceStore.h"
#include "scheduler/usecases/Refusal.h"

namespace schedule {

namespace {

// Far beyond the largest lists published (a few MB); a list is read whole.
constexpr size_t kLargestList = size_t{256} << 20;

std::string ReadWholeList(const ImportInput& input, const FetchLimits& limits) {
    try {
        // kLargestList is 256 shifted left by 20 bytes, that is 256 MiB. Any InputError from
        // opening or reading becomes an Unreadable Refusal that carries its text.
        return InputBytes::Open(input.Location, limits, input.ShownAs).ReadAll(kLargestList);
    } catch (const InputError& error) {
        throw Refusal(RefusalKind::Unreadable, {"refusal.channels-unreadable", {{"error", error.what()}}});
    }
}

}  // namespace

ChannelImportCounts ImportChannelList(SQLite::Database& database, const ImportInput& input, const FetchLimits& limits) {
    const std::vector<ChannelEntry> entries = ReadM3u(ReadWholeList(input, limits));
    // An empty parse is refused before ImportChannels runs, so a list with no channels leaves the
    // stored channels as they were.
    if (entries.empty())
        throw Refusal(RefusalKind::Invalid, {"refusal.no-channel-in-list", {{"list", input.Name()}}});
    return ImportChannels(database, entries);
}

GuideImport ImportGuideFile(SQLite::Database& database, const ImportInput& input, const FetchLimits& limits,
                            TimePoint now) {
    GuideImport outcome;
    try {
        outcome.Counts = ImportGuide(database, input.Location, limits, input.ShownAs);
    } catch (const GuideReadError& error) {
        throw Refusal(RefusalKind::Invalid, Verbatim(error.what()));
    } catch (const InputError& error) {
        throw Refusal(RefusalKind::Unreadable, {"refusal.guide-unreadable", {{"error", error.what()}}});
    }
    // FollowGuide runs outside the transaction below; only the rules' expansion and the pruning
    // share it, so those two commit or fail together.
    outcome.Followed = FollowGuide(database, now);
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    outcome.RecordingsAdded = ExpandSeries(database, now).size();
    // The guide's past is kept for a bounded time: what was recorded stays known through the recordings.
    PruneGuide(database, now - std::chrono::days(ReadNumberSetting(database, "guide-past-days")));
    transaction.commit();
    return outcome;
}

ImportOutcome ImportOfKind(SQLite::Database& database, const std::string& kind, const ImportInput& input,
                           const FetchLimits& limits, TimePoint now) {
    if (kind == source_kind::Channels) return ImportChannelList(database, input, limits);
    // Any kind other than source_kind::Channels is imported as a guide.
    return ImportGuideFile(database, input, limits, now);
}

}  // namespace schedule
