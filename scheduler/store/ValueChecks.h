// The one check of each value a person gives the schedule, whichever way it comes:
// add, config or the page. A value that would lose a recording later (a padding that
// overflows, a time in the year 10000, a date guessed across midnight) is refused
// here, with the reason, before anything is stored.
#pragma once

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "scheduler/messages/Message.h"
#include "scheduler/readers/TimeText.h"

namespace schedule {

// What is wrong with the value, as a message shown in the language of whoever reads it;
// what() holds its code and values, for a log that has no catalogue at hand.
struct ValueError : std::runtime_error {
    explicit ValueError(Message said);
    Message Said;
};

// Minutes recorded before the start or after the stop; `what` names the value ("--post").
constexpr std::chrono::minutes kLongestPadding = std::chrono::hours(24);
std::chrono::minutes RequirePadding(std::string_view what, int64_t minutes);

// The years a recording's times fall in: beyond them a time is a slip or an overflow.
constexpr int kEarliestYear = 2000, kLatestYear = 2199;
TimePoint RequireSaneTime(std::string_view what, TimePoint time);
TimePoint RequireSaneUnixTime(std::string_view what, int64_t seconds);

// A time as a person writes it (see common/TimeText.h), a time of day alone being its
// next coming at or after `reference`. A local time that summer time makes ambiguous
// (repeated or skipped) is refused, naming the instants it could mean.
struct WrittenTime {
    TimePoint When;
    bool TimeOfDayAlone = false;
};
WrittenTime RequireWhen(std::string_view what, std::string_view text, TimePoint reference);

// A stop written as a time of day alone that falls more than 12 hours after the
// start: most likely meant on the other side of midnight, so its date is asked for.
void RequireStopDateWhenFar(std::string_view what, std::string_view text, const WrittenTime& stop, TimePoint start);

}  // namespace schedule
