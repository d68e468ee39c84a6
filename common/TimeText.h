// Times and spans as a person writes them to either console program, and as
// the scheduler writes them for the recorder: one grammar, read here alone.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace timetext {

using Instant = std::chrono::sys_time<std::chrono::milliseconds>;

// "90s", "45m", "1h30m", "30m1h", "2h5m10s": counts of hours (h), minutes (m)
// and seconds (s) in any order, each unit at most once and each count at most
// six digits. "0s" is a span; whether a zero one makes sense is the caller's.
std::optional<std::chrono::seconds> ReadSpan(std::string_view text);

// On which side of the reference a time of day alone falls.
enum class DaySide { AtOrAfter, AtOrBefore };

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
// None for any other text and for a date or time that does not exist.
std::optional<Instant> ReadWhen(std::string_view text, Instant reference, DaySide side = DaySide::AtOrAfter);

}  // namespace timetext
