/*
 * Checks values a person gives and raises ValueError, whose message code and named values are
 * rendered from the catalogue. Each Require function returns the value, converted, when it passes,
 * so a caller checks and converts in one call. RequireWhen reads the text through timetext,
 * refuses ambiguous or unreadable times, then applies the year bounds through RequireSaneTime.
 * RequireStopDateWhenFar is a separate check that needs the start already read.
 */
#include "scheduler/store/ValueChecks.h"

#include <string>

#include "common/TimeText.h"
#include "scheduler/messages/Catalogue.h"
#include "scheduler/readers/TimeDisplay.h"

namespace schedule {

namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

// The value named as the person gave it: what it is and the text given.
Values Named(std::string_view what, std::string_view text) { return {{"what", std::string(what)}, {"value", std::string(text)}}; }

// The first list is taken by value, so its pairs stay first and the extra ones follow.
Values With(Values values, const Values& more) {
    values.insert(values.end(), more.begin(), more.end());
    return values;
}

// Built once from the year bounds: "earliest" is "2000", "latest" is "2199".
const Values kYears{{"earliest", std::to_string(kEarliestYear)}, {"latest", std::to_string(kLatestYear)}};

std::string Minutes(TimePoint time) { return FormatLocalPattern(time, "%a %Y-%m-%d %H:%M"); }

// The earlier and the later instant a local time that summer time makes ambiguous can mean.
Values EarlierAndLater(const timetext::WhenReading& reading) {
    // Exactly two entries result: the first pass finds no instants yet and takes the front
    // possibility, the second takes the back one, each rendered by PossibleInstants from a reading
    // that holds only it.
    Values instants;
    for (const char* name : {"earlier", "later"}) {
        timetext::WhenReading one;
        one.Possible = {instants.empty() ? reading.Possible.front() : reading.Possible.back()};
        instants.emplace_back(name, timetext::PossibleInstants(one, ""));
    }
    return instants;
}

}  // namespace

// what() is the message as a default-constructed Catalogue renders it; Said keeps the code and
// values, so the message can be rendered again in another language.
ValueError::ValueError(Message said) : std::runtime_error(Catalogue().Render(said)), Said(std::move(said)) {}

std::chrono::minutes RequirePadding(std::string_view what, int64_t minutes) {
    // Both ends pass: 0 and 1440 minutes (24 hours) are accepted, -1 and 1441 are refused.
    if (minutes < 0 || minutes > kLongestPadding.count())
        throw ValueError({"value.padding", With(Named(what, std::to_string(minutes)), {{"most", std::to_string(kLongestPadding.count())}})});
    return std::chrono::minutes(minutes);
}

TimePoint RequireSaneTime(std::string_view what, TimePoint time) {
    // The year is that of the UTC day, so an instant near New Year counts in its UTC year.
    const std::chrono::year year = std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(time)).year();
    if (year < std::chrono::year(kEarliestYear) || year > std::chrono::year(kLatestYear))
        throw ValueError({"value.year", With({{"what", std::string(what)}, {"year", std::to_string(static_cast<int>(year))}}, kYears)});
    return time;
}

TimePoint RequireSaneUnixTime(std::string_view what, int64_t seconds) {
    // Checked before it becomes a time point: 2^63-1 seconds overflows any calendar.
    const int64_t earliest = ToUnix(std::chrono::sys_days(std::chrono::year(kEarliestYear) / 1 / 1));
    // The bounds run from the first second of 2000 up to, but not including, the first second of
    // 2200, compared as plain integers so FromUnix never sees an out-of-range value.
    const int64_t afterLatest = ToUnix(std::chrono::sys_days(std::chrono::year(kLatestYear + 1) / 1 / 1));
    if (seconds < earliest || seconds >= afterLatest)
        throw ValueError({"value.unix-time", With(Named(what, std::to_string(seconds)), kYears)});
    return FromUnix(seconds);
}

WrittenTime RequireWhen(std::string_view what, std::string_view text, TimePoint reference) {
    const timetext::WhenReading reading = timetext::ReadWhen(text, reference);
    // A non-empty Possible list means a summer-time change skipped or repeated the local time; it
    // is refused before When is looked at.
    if (!reading.Possible.empty())
        throw ValueError({reading.Skipped ? "value.skipped-time" : "value.repeated-time",
                          With(Named(what, text), EarlierAndLater(reading))});
    if (!reading.When) throw ValueError({"value.time-unreadable", Named(what, text)});
    // Any fraction of a second is dropped before the check and the return.
    const TimePoint when = std::chrono::floor<std::chrono::seconds>(*reading.When);
    // The name passed on includes the text, e.g. what "start" and text "10:00" give start "10:00".
    RequireSaneTime(std::string(what) + " \"" + std::string(text) + "\"", when);
    return {when, reading.TimeOfDayAlone};
}

void RequireStopDateWhenFar(std::string_view what, std::string_view text, const WrittenTime& stop, TimePoint start) {
    // NeedsItsDate decides; the refusal shows the stop as read, the span from the start, the
    // start, the hour limit and the stop written with its date.
    if (!timetext::NeedsItsDate(stop.TimeOfDayAlone, start, stop.When)) return;
    throw ValueError({"value.stop-needs-date",
                      With(Named(what, text), {{"read", Minutes(stop.When)},
                                               {"span", FormatSpanText(stop.When - start)},
                                               {"start", Minutes(start)},
                                               {"hours", std::to_string(timetext::kLongestWindowWithoutDate.count())},
                                               {"dated", FormatLocalPattern(stop.When, "%Y-%m-%d %H:%M")}})});
}

}  // namespace schedule
