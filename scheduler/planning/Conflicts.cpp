/*
 * Decides which tuner windows give way by sweeping them in order of start over a set of open
 * windows ordered by Rank. The database functions build windows from the pending recordings that
 * have not ended and read max-parallel. LiveViewsGivingWay adds the live views below them and
 * keeps only the views that give way within its horizon.
 */
#include "scheduler/planning/Conflicts.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <queue>
#include <tuple>
#include <utility>

#include "scheduler/store/Settings.h"

namespace schedule {

namespace {

// Smaller ranks first.
using Rank = std::tuple<int64_t, bool, int64_t>;

// Negating priority and running makes smaller tuples rank first: higher priority, then running,
// then lower id. The last element of the set is the one that gives way.
Rank RankOf(const Window& window) { return {-window.Priority, !window.Running, window.Id}; }

}  // namespace

std::map<int64_t, int64_t> WhenWindowsGiveWay(std::vector<Window> windows, int maxParallel) {
    // Windows with the same start are taken in id order, so the result does not depend on the
    // input order.
    std::sort(windows.begin(), windows.end(),
              [](const Window& a, const Window& b) { return std::pair(a.Start, a.Id) < std::pair(b.Start, b.Id); });
    std::set<Rank> open;
    // Ends of the open windows, soonest first; a window that gave way is already out of `open`.
    std::priority_queue<std::pair<int64_t, Rank>, std::vector<std::pair<int64_t, Rank>>, std::greater<>> ends;
    std::map<int64_t, int64_t> givingWay;
    for (const Window& window : windows) {
        // Windows are half-open, so one ending exactly at this start no longer counts. A window
        // that gave way still has its end queued; erasing its rank again does nothing.
        while (!ends.empty() && ends.top().first <= window.Start) {
            open.erase(ends.top().second);
            ends.pop();
        }
        open.insert(RankOf(window));
        ends.emplace(window.Stop, RankOf(window));
        // Take maxParallel 1 with A [0,100) at priority 0 open. B [50,80) at priority 5 opens at
        // 50 and ranks first, so A gives way at 50. Had B priority 0 and A been running, B would
        // give way at 50 for all of its window. Each window leaves open at most once, so it is
        // recorded once.
        if (static_cast<int>(open.size()) > maxParallel) {
            const auto last = std::prev(open.end());
            givingWay[std::get<2>(*last)] = window.Start;
            open.erase(last);
        }
    }
    return givingWay;
}

std::set<int64_t> WindowsThatGiveWay(std::vector<Window> windows, int maxParallel) {
    std::set<int64_t> ids;
    for (const auto& [id, at] : WhenWindowsGiveWay(std::move(windows), maxParallel)) ids.insert(id);
    return ids;
}

std::map<int64_t, TimePoint> RecordingsGivingWay(SQLite::Database& database, TimePoint now) {
    const int maxParallel = static_cast<int>(ReadNumberSetting(database, "max-parallel"));
    std::vector<Window> windows;
    for (const PendingWindow& pending : PendingWindows(database))
        if (pending.Stop > now)
            windows.push_back({pending.Id, ToUnix(pending.Start), ToUnix(pending.Stop), pending.Priority, pending.Running});
    std::map<int64_t, TimePoint> givingWay;
    for (const auto& [id, at] : WhenWindowsGiveWay(std::move(windows), maxParallel)) givingWay[id] = FromUnix(at);
    return givingWay;
}

std::set<int64_t> RecordingsThatGiveWay(SQLite::Database& database, TimePoint now) {
    std::set<int64_t> ids;
    for (const auto& [id, at] : RecordingsGivingWay(database, now)) ids.insert(id);
    return ids;
}

}  // namespace schedule

namespace schedule {

std::set<int64_t> LiveViewsGivingWay(SQLite::Database& database, const std::vector<LiveWindow>& views, TimePoint now,
                                     std::chrono::seconds ahead) {
    const int maxParallel = static_cast<int>(ReadNumberSetting(database, "max-parallel"));
    std::vector<Window> windows;
    for (const PendingWindow& pending : PendingWindows(database))
        if (pending.Stop > now)
            windows.push_back({pending.Id, ToUnix(pending.Start), ToUnix(pending.Stop), pending.Priority, pending.Running});
    // Below every recording's priority; numbered apart from the recordings, the earlier
    // view first among views.
    constexpr int64_t kBelowEveryRecording = std::numeric_limits<int64_t>::min() + 1;
    // The views stay open one second past the horizon, so a recording due exactly then still
    // overlaps. With ahead 60, a recording starting at now+60 makes a view give way at now+60, and
    // that view is kept.
    const int64_t open = ToUnix(now + ahead) + 1;
    std::vector<LiveWindow> ordered = views;
    std::stable_sort(ordered.begin(), ordered.end(), [](const LiveWindow& a, const LiveWindow& b) { return a.Since < b.Since; });
    std::map<int64_t, int64_t> viewOfWindow;
    // View ids count up to just below the int64 maximum in order of Since, so among views of equal
    // priority the earlier ranks first.
    int64_t number = std::numeric_limits<int64_t>::max() - static_cast<int64_t>(ordered.size());
    for (const LiveWindow& view : ordered) {
        viewOfWindow[number] = view.Id;
        // A view counts as running and as open from now at the latest.
        windows.push_back({number++, std::min(ToUnix(view.Since), ToUnix(now)), open, kBelowEveryRecording, true});
    }
    std::set<int64_t> givingWay;
    for (const auto& [id, at] : WhenWindowsGiveWay(std::move(windows), maxParallel))
        if (const auto view = viewOfWindow.find(id); view != viewOfWindow.end() && at <= ToUnix(now + ahead))
            givingWay.insert(view->second);
    return givingWay;
}

}  // namespace schedule
