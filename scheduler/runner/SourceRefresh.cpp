/*
 * Works out when the stored sources are next due and imports the ones due now. NextSourceRefresh
 * and RefreshDueSources both take the last refresh time from the guide-refresh-at setting, read as
 * minutes after local midnight, and both judge each source through Due. The runner's wake time and
 * the refresh therefore agree on which sources are due. Each finished attempt is written back with
 * NoteAttempt, and the next call reads that record.
 */
#include "scheduler/runner/SourceRefresh.h"

#include <ctime>

#include "scheduler/store/Settings.h"
#include "scheduler/store/SourceStore.h"
#include "scheduler/texts/ErrorText.h"
#include "scheduler/texts/ImportText.h"
#include "scheduler/usecases/Imports.h"

namespace schedule {

namespace {

// The local time `minutes` after the midnight of `day`'s local date, `dayShift` days on.
TimePoint LocalTimeOfDay(TimePoint day, int minutes, int dayShift) {
    // The instant is broken into local date fields. mktime then normalises the changed fields, so
    // a tm_mday past the month's end, or one at 0, rolls into the next or the previous month.
    const std::time_t seconds = static_cast<std::time_t>(ToUnix(day));
    std::tm fields{};
    localtime_r(&seconds, &fields);
    fields.tm_mday += dayShift;
    // Example: minutes 1410 gives 1410 / 60 = 23 and 1410 % 60 = 30, so 23:30.
    fields.tm_hour = minutes / 60;
    fields.tm_min = minutes % 60;
    fields.tm_sec = 0;
    // With -1, mktime picks the offset in force on the new date rather than keeping the one of
    // `day`.
    fields.tm_isdst = -1;
    return FromUnix(static_cast<int64_t>(std::mktime(&fields)));
}

// A source is due when it was never tried, or when its last attempt came before the last refresh
// time. Otherwise it is due only if that attempt failed and kRetryAfterFailure has passed since.
// Example: last refresh at 06:00 and an attempt at 06:00:05 that failed; the source is due again
// from 07:00:05.
bool Due(const Source& source, TimePoint now, TimePoint lastRefresh) {
    if (!source.LastAttempt || *source.LastAttempt < lastRefresh) return true;
    return !source.LastError.empty() && *source.LastAttempt + kRetryAfterFailure <= now;
}

}  // namespace

FetchLimits StoredFetchLimits(SQLite::Database& database) {
    FetchLimits limits;
    limits.Timeout = std::chrono::seconds(ReadNumberSetting(database, "fetch-timeout"));
    // Whatever ConnectTimeout FetchLimits starts with is lowered to the whole timeout when it is
    // larger.
    limits.ConnectTimeout = std::min(limits.ConnectTimeout, limits.Timeout);
    limits.MaxBytes = ReadNumberSetting(database, "fetch-max-size");
    return limits;
}

// Example with minutesAfterMidnight 360: at 05:00 today's 06:00 lies ahead, so yesterday's 06:00
// is taken; at 07:00 today's 06:00 is taken.
TimePoint LastRefreshTime(TimePoint now, int minutesAfterMidnight) {
    const TimePoint today = LocalTimeOfDay(now, minutesAfterMidnight, 0);
    return today <= now ? today : LocalTimeOfDay(now, minutesAfterMidnight, -1);
}

std::optional<TimePoint> NextSourceRefresh(SQLite::Database& database, TimePoint now) {
    const int at = static_cast<int>(ReadNumberSetting(database, "guide-refresh-at"));
    const TimePoint last = LastRefreshTime(now, at);
    // Counted from `last` rather than from `now`, so it is the first refresh time after `now`.
    const TimePoint next = LocalTimeOfDay(last, at, 1);
    std::optional<TimePoint> due;
    for (const Source& source : ListSources(database)) {
        TimePoint when = next;
        if (Due(source, now, last))
            when = now;
        else if (!source.LastError.empty())
            when = std::min(next, *source.LastAttempt + kRetryAfterFailure);
        // The earliest time over all sources; with no sources the loop never runs and nothing is
        // returned.
        due = due ? std::min(*due, when) : when;
    }
    return due;
}

std::vector<SourceFailure> RefreshDueSources(SQLite::Database& database, TimePoint now, const Catalogue& texts,
                                             std::ostream& log, std::stop_token stop) {
    std::vector<SourceFailure> failures;
    FetchLimits limits = StoredFetchLimits(database);
    // Hands the stop token to the fetch, so a stop ends a download under way.
    limits.Stop = stop;
    // The same last refresh time as NextSourceRefresh, so the sources done here are the ones it
    // reported due.
    const TimePoint last = LastRefreshTime(now, static_cast<int>(ReadNumberSetting(database, "guide-refresh-at")));
    for (const Source& source : ListSources(database)) {
        // Sources not begun get no NoteAttempt, so they stay due for the next run.
        if (stop.stop_requested()) return failures;
        if (!Due(source, now, last)) continue;
        std::string report, error;
        try {
            const ImportInput input{source.Location, {}};
            report = ImportText(ImportOfKind(database, source.Kind, input, limits, now), input.Name(), texts);
        } catch (const std::exception& failure) {
            error = ErrorText(failure, texts);
        }
        // A refresh stopped half-way is no failure of its source: it is tried again at the next start.
        if (stop.stop_requested()) return failures;
        // The time written here is what Due next compares with the last refresh time; the error
        // decides whether the one-hour retry applies.
        NoteAttempt(database, source.Id, now, error);
        const std::pair<std::string, std::string> kind{"kind", source.Kind}, id{"id", std::to_string(source.Id)};
        if (error.empty())
            log << texts.Render({"runner.source-refreshed", {kind, id, {"report", report}}}) << std::flush;
        else {
            log << texts.Render({"runner.source-failed", {kind, id, {"location", source.Location}, {"error", error}}})
                << std::endl;
            // Failures are logged and collected but never raised, so one source's failure never
            // stops the loop over the others.
            failures.push_back({source.Id, source.Kind, source.Location, error});
        }
    }
    return failures;
}

}  // namespace schedule
