// Which recordings give way when more would run at once than there are tuners.
// The runner asks before it starts one, and stops a running one that gives way; add,
// list and the page show the same answer.
#pragma once

#include <SQLiteCpp/Database.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "scheduler/store/RecordingStore.h"

namespace schedule {

struct Window {
    int64_t Id;
    int64_t Start, Stop;  // seconds; the window is [Start, Stop)
    int64_t Priority = 0;
    bool Running = false;  // its recorder runs: it keeps its tuner against equals
};

// Windows are ranked by priority (higher first), then running ones first, then by id
// (the earlier-added first): as in tvheadend and MythTV, a recording of higher priority
// that becomes due stops a running one of lower priority, which never happens among equals.
// Swept in order of start: when a window opens and more than `maxParallel` are open, the
// lowest-ranked open one gives way from that instant: the window opening, for the whole
// of it, or one opened before, which is stopped then. Returns each id that gives way with
// that instant.
std::map<int64_t, int64_t> WhenWindowsGiveWay(std::vector<Window> windows, int maxParallel);
// The ids of WhenWindowsGiveWay: those that give way, for all or part of their window.
std::set<int64_t> WindowsThatGiveWay(std::vector<Window> windows, int maxParallel);

// The recordings scheduled or running whose window (padding included) has not ended at
// `now` that give way under the stored setting max-parallel, with the instant they do.
std::map<int64_t, TimePoint> RecordingsGivingWay(SQLite::Database& database, TimePoint now);
// Their ids, as add, list and the page show them.
std::set<int64_t> RecordingsThatGiveWay(SQLite::Database& database, TimePoint now);

// A channel watched live from the page holds a tuner as a recording does, ranked below every
// recording: it is refused when no tuner is free for it, and gives way to a recording that
// becomes due, a little ahead so that the tuner is free when the runner starts it.
struct LiveWindow {
    int64_t Id;  // the caller's own numbering
    TimePoint Since;
};
// The live views (by their Id) that give way by `now + ahead` under max-parallel, to the
// recordings scheduled or running and to the live views ranked before them (the earlier first).
std::set<int64_t> LiveViewsGivingWay(SQLite::Database& database, const std::vector<LiveWindow>& views, TimePoint now,
                                     std::chrono::seconds ahead);

}  // namespace schedule
