#include "common/TimeText.h"

#include <ctime>

#include "platform/Digits.h"

namespace timetext {

namespace {

using namespace std::chrono;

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
    if (clock.Hour > 23 || clock.Minute > 59 || clock.Second > 59) return std::nullopt;
    return clock;
}

// "Z", "+HH:MM", "-HH:MM", "+HHMM" or "-HHMM", up to the end of the text.
std::optional<minutes> ReadOffset(Cursor& cursor) {
    if (cursor.Take('Z')) return cursor.AtEnd() ? std::optional(minutes(0)) : std::nullopt;
    const std::optional<char> sign = cursor.Next();
    if (sign != '+' && sign != '-') return std::nullopt;
    const std::optional<int> hours = cursor.Number(2, 2);
    cursor.Take(':');
    const std::optional<int> mins = cursor.Number(2, 2);
    if (!hours || !mins || *hours > 23 || *mins > 59 || !cursor.AtEnd()) return std::nullopt;
    const minutes offset = std::chrono::hours(*hours) + minutes(*mins);
    return *sign == '+' ? offset : -offset;
}

std::tm LocalFields(Instant instant) {
    const std::time_t seconds = floor<std::chrono::seconds>(instant).time_since_epoch().count();
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

// The local wall time of `fields`, read by mktime; none for a date that does not exist.
std::optional<Instant> FromLocal(std::tm fields) {
    const int day = fields.tm_mday, month = fields.tm_mon;
    fields.tm_isdst = -1;
    const std::time_t seconds = mktime(&fields);
    // mktime moves 31 April to 1 May: such a date was not a real one.
    if (seconds == -1 || fields.tm_mday != day || fields.tm_mon != month) return std::nullopt;
    return Instant(std::chrono::seconds(seconds));
}

std::optional<Instant> DateAndTime(Cursor& cursor) {
    const std::optional<int> year = cursor.Number(4, 4);
    if (!year || !cursor.Take('-')) return std::nullopt;
    const std::optional<int> month = cursor.Number(2, 2);
    if (!month || !cursor.Take('-')) return std::nullopt;
    const std::optional<int> day = cursor.Number(2, 2);
    if (!day || !(cursor.Take(' ') || cursor.Take('T'))) return std::nullopt;
    const std::optional<ClockTime> clock = ReadClock(cursor);
    if (!clock) return std::nullopt;
    const seconds timeOfDay = hours(clock->Hour) + minutes(clock->Minute) + seconds(clock->Second);
    if (!cursor.AtEnd()) {
        const std::optional<minutes> offset = ReadOffset(cursor);
        const year_month_day date{std::chrono::year(*year), std::chrono::month(*month), std::chrono::day(*day)};
        if (!offset || !date.ok()) return std::nullopt;
        return Instant(sys_days(date) + timeOfDay - *offset);
    }
    if (*month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
    std::tm fields{};
    fields.tm_year = *year - 1900;
    fields.tm_mon = *month - 1;
    fields.tm_mday = *day;
    fields.tm_hour = clock->Hour;
    fields.tm_min = clock->Minute;
    fields.tm_sec = clock->Second;
    return FromLocal(fields);
}

std::optional<Instant> TimeOfDay(Cursor& cursor, Instant reference, DaySide side) {
    const std::optional<ClockTime> clock = ReadClock(cursor);
    if (!clock || !cursor.AtEnd()) return std::nullopt;
    const int step = side == DaySide::AtOrAfter ? 1 : -1;
    for (int days = 0; days != 2 * step; days += step) {
        // mktime carries a day past the month's end into the next month, and back.
        std::tm fields = LocalFields(reference);
        fields.tm_mday += days;
        fields.tm_hour = clock->Hour;
        fields.tm_min = clock->Minute;
        fields.tm_sec = clock->Second;
        fields.tm_isdst = -1;
        const std::time_t seconds = mktime(&fields);
        if (seconds == -1) return std::nullopt;
        const Instant time{std::chrono::seconds(seconds)};
        if (side == DaySide::AtOrAfter ? time >= reference : time <= reference) return time;
    }
    return std::nullopt;
}

}  // namespace

std::optional<seconds> ReadSpan(std::string_view text) {
    if (text.empty()) return std::nullopt;
    Cursor cursor(text);
    seconds total{0};
    bool seen[3] = {false, false, false};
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

std::optional<Instant> ReadWhen(std::string_view text, Instant reference, DaySide side) {
    if (text == "now") return reference;
    if (text.starts_with('+')) {
        const std::optional<seconds> span = ReadSpan(text.substr(1));
        if (!span) return std::nullopt;
        return reference + *span;
    }
    Cursor cursor(text);
    // A date begins with its four-digit year and a dash, where a time of day has its colon.
    if (text.size() > 4 && text[4] == '-') return DateAndTime(cursor);
    return TimeOfDay(cursor, reference, side);
}

}  // namespace timetext
