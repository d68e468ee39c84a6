// Times and spans as a person writes them to either console program, and as
// the scheduler writes them for the recorder: one grammar, read here alone.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace timetext {

using Instant = std::chrono::sys_time<std::chrono::milliseconds>;

// "90s", "45m", "1h30m", "30m1h", "2h5m10s": counts of hours (h), minutes (m)
// and seconds (s) in any order, each unit at most once and each count at most
// six digits. "0s" is a span; whether a zero one makes sense is the caller's.
std::optional<std::chrono::seconds> ReadSpan(std::string_view text);

// On which side of the reference a time of day alone falls.
enum class DaySide { AtOrAfter, AtOrBefore };

// What a text says of a time.
struct WhenReading {
    // The instant, when the text names exactly one.
    std::optional<Instant> When;
    // A local time the clock shows twice (summer time ends) or skips (it begins):
    // the instants it could mean, earliest first; empty otherwise. Such a time
    // is refused, since either guess may lose an hour of the recording; the
    // same time with its offset names one of them.
    std::vector<Instant> Possible;
    bool Skipped = false;  // the Possible instants lie either side of a skipped hour
    // Written as a time of day alone: its date was chosen, not given.
    bool TimeOfDayAlone = false;
};

// One of:
//   "YYYY-MM-DD HH:MM[:SS]"        local time (a T may stand for the blank,
//                                  the hour may have one digit);
//   the same followed by "Z", "+HH:MM", "-HH:MM", "+HHMM" or "-HHMM": the
//                                  instant at that offset from UTC, which no
//                                  change of summer time makes ambiguous;
//   "HH:MM[:SS]"                   a local time of day: its next coming at or
//                                  after `reference`, or with
//                                  DaySide::AtOrBefore its last one up to it;
//   "now"                          `reference`;
//   "+SPAN"                        `reference` plus the span.
// Neither an instant nor possible ones for any other text and for a date or
// time that does not exist.
WhenReading ReadWhen(std::string_view text, Instant reference, DaySide side = DaySide::AtOrAfter);

// "2026-10-25 02:30+02:00": the local time with its offset from UTC, which reads
// back as that instant whatever the summer time; seconds only when not zero.
std::string LocalWithOffset(Instant instant);
// The possible instants of a reading, each with its offset, joined by `separator` (" or ").
std::string PossibleInstants(const WhenReading& reading, std::string_view separator);

// A stop written as a time of day alone that falls more than this after the start
// was most likely meant for the other side of midnight: it needs its date.
constexpr std::chrono::hours kLongestWindowWithoutDate{12};
bool NeedsItsDate(bool stopIsTimeOfDayAlone, Instant start, Instant stop);

}  // namespace timetext
