/*
 * Parses the time grammar with a small forward-only Cursor, and turns local wall times into UTC
 * instants through localtime_r. ReadWhen sends a dated text to DateAndTime and a time of day alone
 * to TimeOfDay, which tries days near the reference. Both end in Showing, which finds the instants
 * a local time may mean around a change of summer time. LocalWithOffset writes an instant back in
 * the dated form with its offset, so it reads back as the same instant, and PossibleInstants joins
 * those of an ambiguous reading.
 */
#include "common/TimeText.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "platform/Digits.h"

namespace timetext {

namespace {

using namespace std::chrono;

// Reads left to right and never steps back: a failed Take leaves the position as it was, but
// Number and Next consume what they read even when the caller then gives up.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    bool AtEnd() const { return position_ == text_.size(); }

    bool Take(char wanted) {
        if (AtEnd() || text_[position_] != wanted) return false;
        ++position_;
        return true;
    }

    std::optional<char> Next() {
        if (AtEnd()) return std::nullopt;
        return text_[position_++];
    }

    // A number of `fewest` to `most` digits.
    std::optional<int> Number(size_t fewest, size_t most) {
        int value = 0;
        size_t digits = 0;
        // Stops at `most` digits, so Number(1, 2) on "123" gives 12 and leaves "3" for the caller;
        // at most six digits are asked for anywhere, which keeps the value within an int.
        while (digits < most && !AtEnd() && platform::DigitValue(text_[position_], false) >= 0) {
            value = value * 10 + platform::DigitValue(text_[position_++], false);
            ++digits;
        }
        if (digits < fewest) return std::nullopt;
        return value;
    }

private:
    std::string_view text_;
    size_t position_ = 0;
};

struct ClockTime {
    int Hour = 0, Minute = 0, Second = 0;
};

// "H:MM" or "HH:MM", with ":SS" or not.
std::optional<ClockTime> ReadClock(Cursor& cursor) {
    ClockTime clock;
    const std::optional<int> hour = cursor.Number(1, 2);
    // The hour takes one or two digits ("9:05" or "09:05"), the minutes exactly two.
    if (!hour || !cursor.Take(':')) return std::nullopt;
    const std::optional<int> minute = cursor.Number(2, 2);
    if (!minute) return std::nullopt;
    clock.Hour = *hour;
    clock.Minute = *minute;
    if (cursor.Take(':')) {
        const std::optional<int> second = cursor.Number(2, 2);
        if (!second) return std::nullopt;
        clock.Second = *second;
    }
    // Ranges are checked only once every part is read, so "24:00" is read to its end and then
    // refused.
    if (clock.Hour > 23 || clock.Minute > 59 || clock.Second > 59) return std::nullopt;
    return clock;
}

// "Z", "+HH:MM", "-HH:MM", "+HHMM" or "-HHMM", up to the end of the text.
std::optional<minutes> ReadOffset(Cursor& cursor) {
    // "Z" must end the text; "Zx" is refused.
    if (cursor.Take('Z')) return cursor.AtEnd() ? std::optional(minutes(0)) : std::nullopt;
    const std::optional<char> sign = cursor.Next();
    if (sign != '+' && sign != '-') return std::nullopt;
    const std::optional<int> hours = cursor.Number(2, 2);
    // The colon is optional, so "+0200" and "+02:00" both give 120 minutes, and "-05:30" gives
    // -330.
    cursor.Take(':');
    const std::optional<int> mins = cursor.Number(2, 2);
    if (!hours || !mins || *hours > 23 || *mins > 59 || !cursor.AtEnd()) return std::nullopt;
    const minutes offset = std::chrono::hours(*hours) + minutes(*mins);
    return *sign == '+' ? offset : -offset;
}

// The local time's offset from UTC at an instant.
seconds OffsetAt(sys_seconds instant) {
    const std::time_t since = instant.time_since_epoch().count();
    std::tm local{};
    localtime_r(&since, &local);
    // tm_gmtoff counts seconds east of UTC, for example 7200 at UTC+2.
    return seconds(local.tm_gmtoff);
}

// The local date at an instant.
sys_days LocalDate(Instant instant) {
    const sys_seconds whole = floor<seconds>(instant);
    // Moves to the wall clock before flooring to days, so 23:30 UTC at an offset of +02:00 falls
    // on the next local date.
    return floor<days>(whole + OffsetAt(whole));
}

// The instants whose local time is `wall` (a local date and time counted as if it
// were UTC): one, two in the hour repeated when summer time ends, none in the hour
// skipped when it begins; then the instants of the offsets before and after.
WhenReading Showing(sys_seconds wall) {
    // Offsets change at most once within a day, by less than a day.
    std::vector<seconds> offsets{OffsetAt(wall - days(1)), OffsetAt(wall + days(1))};
    // When the two offsets match, there is one candidate. Example: 02:30 on the night +02:00
    // becomes +01:00 at 01:00 UTC gives 00:30Z and 01:30Z, and both still show 02:30. On the night
    // +01:00 becomes +02:00, neither candidate shows 02:30, so the hour was skipped.
    if (offsets[0] == offsets[1]) offsets.pop_back();
    std::vector<Instant> showing, around;
    for (const seconds offset : offsets) {
        const sys_seconds instant = wall - offset;
        around.push_back(instant);
        if (OffsetAt(instant) == offset) showing.push_back(instant);
    }
    WhenReading reading;
    // One instant fills When and leaves Possible empty.
    if (showing.size() == 1) {
        reading.When = showing.front();
        return reading;
    }
    reading.Skipped = showing.empty();
    // For a skipped time, both computed instants are offered even though the clock shows neither
    // of them.
    reading.Possible = reading.Skipped ? around : showing;
    std::sort(reading.Possible.begin(), reading.Possible.end());
    return reading;
}

WhenReading DateAndTime(Cursor& cursor) {
    const std::optional<int> year = cursor.Number(4, 4);
    if (!year || !cursor.Take('-')) return {};
    const std::optional<int> month = cursor.Number(2, 2);
    if (!month || !cursor.Take('-')) return {};
    const std::optional<int> day = cursor.Number(2, 2);
    // A blank or a T separates the date from the clock time.
    if (!day || !(cursor.Take(' ') || cursor.Take('T'))) return {};
    const std::optional<ClockTime> clock = ReadClock(cursor);
    if (!clock) return {};
    const seconds timeOfDay = hours(clock->Hour) + minutes(clock->Minute) + seconds(clock->Second);
    const year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                              std::chrono::day(static_cast<unsigned>(*day))};
    // ok() refuses a day its month lacks, such as 2026-02-30, after every digit has been read.
    if (!date.ok()) return {};
    if (!cursor.AtEnd()) {
        const std::optional<minutes> offset = ReadOffset(cursor);
        if (!offset) return {};
        // With an offset the time zone is not consulted: 2026-10-25 02:30+02:00 is 00:30 UTC.
        return {Instant(sys_days(date) + timeOfDay - *offset), {}, false, false};
    }
    return Showing(sys_days(date) + timeOfDay);
}

WhenReading TimeOfDay(Cursor& cursor, Instant reference, DaySide side) {
    const std::optional<ClockTime> clock = ReadClock(cursor);
    // Nothing may follow the clock time here; an offset is only read after a date.
    if (!clock || !cursor.AtEnd()) return {};
    const seconds timeOfDay = hours(clock->Hour) + minutes(clock->Minute) + seconds(clock->Second);
    const auto onItsSide = [&](Instant time) { return side == DaySide::AtOrAfter ? time >= reference : time <= reference; };
    const int step = side == DaySide::AtOrAfter ? 1 : -1;
    // Tries the reference's local date, then the next one (or, for AtOrBefore, the one before).
    // With a reference of 22:00, "06:00" misses today and counts tomorrow; if neither day lies on
    // the asked side, the reading is empty.
    for (int day = 0; day != 2 * step; day += step) {
        WhenReading reading = Showing(LocalDate(reference) + days(day) + timeOfDay);
        reading.TimeOfDayAlone = true;
        // A day whose time is ambiguous counts when one of its meanings would.
        const bool counts = reading.When ? onItsSide(*reading.When)
                                         : std::any_of(reading.Possible.begin(), reading.Possible.end(), onItsSide);
        if (counts) return reading;
    }
    return {};
}

}  // namespace

std::optional<seconds> ReadSpan(std::string_view text) {
    if (text.empty()) return std::nullopt;
    Cursor cursor(text);
    seconds total{0};
    bool seen[3] = {false, false, false};
    // Each pass reads a count and one unit letter: "1h30m" gives 3600 + 1800 = 5400 seconds.
    // "1h2h" is refused by seen, and a count with no unit after it fails in the default case.
    while (!cursor.AtEnd()) {
        const std::optional<int> count = cursor.Number(1, 6);
        if (!count) return std::nullopt;
        const std::optional<char> unit = cursor.Next();
        int index = 0;
        seconds each{0};
        switch (unit.value_or('\0')) {
            case 'h': index = 0, each = hours(1); break;
            case 'm': index = 1, each = minutes(1); break;
            case 's': index = 2, each = seconds(1); break;
            default: return std::nullopt;
        }
        if (seen[index]) return std::nullopt;
        seen[index] = true;
        total += *count * each;
    }
    return total;
}

WhenReading ReadWhen(std::string_view text, Instant reference, DaySide side) {
    if (text == "now") return {reference, {}, false, false};
    if (text.starts_with('+')) {
        // "+" alone passes an empty span, which is refused.
        const std::optional<seconds> span = ReadSpan(text.substr(1));
        if (!span) return {};
        return {reference + *span, {}, false, false};
    }
    Cursor cursor(text);
    // A date begins with its four-digit year and a dash, where a time of day has its colon.
    if (text.size() > 4 && text[4] == '-') return DateAndTime(cursor);
    return TimeOfDay(cursor, reference, side);
}

std::string LocalWithOffset(Instant instant) {
    // Milliseconds are dropped, so the text shows whole seconds.
    const sys_seconds whole = floor<seconds>(instant);
    const seconds offset = OffsetAt(whole);
    const sys_seconds wall = whole + offset;
    const year_month_day date{floor<days>(wall)};
    const hh_mm_ss<seconds> clock{wall - floor<days>(wall)};
    // The sign is written apart from the magnitude, so an offset of -330 minutes prints as
    // "-05:30" rather than as a negative hour and a negative minute.
    const minutes offsetMinutes = duration_cast<minutes>(offset < seconds(0) ? -offset : offset);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()));
    std::string shown = text;
    if (clock.seconds().count() != 0) {
        std::snprintf(text, sizeof text, ":%02d", static_cast<int>(clock.seconds().count()));
        shown += text;
    }
    std::snprintf(text, sizeof text, "%c%02d:%02d", offset < seconds(0) ? '-' : '+',
                  static_cast<int>(offsetMinutes.count() / 60), static_cast<int>(offsetMinutes.count() % 60));
    return shown + text;
}

std::string PossibleInstants(const WhenReading& reading, std::string_view separator) {
    std::string shown;
    for (const Instant instant : reading.Possible)
        shown += (shown.empty() ? std::string() : std::string(separator)) + LocalWithOffset(instant);
    return shown;
}

bool NeedsItsDate(bool stopIsTimeOfDayAlone, Instant start, Instant stop) {
    // A stop written as a time alone that falls 13 hours after the start gives true; a stop
    // written with its date never does.
    return stopIsTimeOfDayAlone && stop - start > kLongestWindowWithoutDate;
}

}  // namespace timetext
