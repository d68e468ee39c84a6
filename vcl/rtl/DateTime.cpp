/*
 * Converts date-time doubles to and from calendar parts by counting days in the proleptic
 * Gregorian calendar, with 1 January of year 1 as day 1. The whole part counts days from the zero
 * date and the fraction is always the time of day; for negative values it is subtracted, so -1.25
 * is 29 December 1899 at 06:00. Arithmetic and splitting go through a signed millisecond count.
 */
#include "vcl/rtl/DateTime.h"

#include <cmath>
#include <cstdio>

#include "platform/Clock.h"

namespace vcl {
namespace {

constexpr int64_t kMsPerDay = 86400000;

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Days from 1 January of year 1 (day 1) in the proleptic Gregorian calendar.
int64_t DayNumber(int year, int month, int day) {
    int64_t y = year - 1;
    // Days before 1 January of `year`, leap days included: for 2000, y = 1999 gives 729635 + 499 -
    // 19 + 4 = 730119.
    int64_t n = y * 365 + y / 4 - y / 100 + y / 400;
    for (int m = 1; m < month; ++m) n += DaysInMonth(year, m);
    return n + day;
}

// Comes to 693594; subtracting it turns a day number into a date-time's whole part.
const int64_t kDayNumberOfZero = DayNumber(1899, 12, 30);

// Milliseconds since the zero date, the way the class library splits a negative date-time.
int64_t ToMilliseconds(TDateTime value) {
    double whole = std::trunc(value);
    double fraction = std::fabs(value - whole);
    // The whole part carries the sign and the fraction adds a positive time: -1.25 gives -86400000
    // + 21600000 = -64800000.
    return static_cast<int64_t>(whole) * kMsPerDay + static_cast<int64_t>(std::llround(fraction * kMsPerDay));
}

TDateTime FromMilliseconds(int64_t ms) {
    int64_t days = ms / kMsPerDay;
    int64_t rest = ms % kMsPerDay;
    // Floors into days and a non-negative rest: -64800000 gives days -1 and rest 21600000, rebuilt
    // below as -1 - 0.25.
    if (rest < 0) {
        rest += kMsPerDay;
        --days;
    }
    double time = static_cast<double>(rest) / kMsPerDay;
    return days >= 0 ? days + time : days - time;
}

}  // namespace

bool IsValidDateTime(const DateTimeParts& p) {
    // The day is checked against the month's length, leap years included; unsigned time fields
    // need no lower bound.
    return p.Year >= 1 && p.Year <= 9999 && p.Month >= 1 && p.Month <= 12 && p.Day >= 1 &&
           p.Day <= DaysInMonth(p.Year, p.Month) && p.Hour < 24 && p.Minute < 60 && p.Second < 60 &&
           p.MilliSecond < 1000;
}

bool TryEncodeDateTime(const DateTimeParts& p, TDateTime& result) {
    if (!IsValidDateTime(p)) return false;
    double date = static_cast<double>(DayNumber(p.Year, p.Month, p.Day) - kDayNumberOfZero);
    double time = (p.Hour * 3600000.0 + p.Minute * 60000.0 + p.Second * 1000.0 + p.MilliSecond) / kMsPerDay;
    // Subtracting for negative dates keeps the fraction meaning the time of day, as ToMilliseconds
    // reads it.
    result = date >= 0 ? date + time : date - time;
    return true;
}

TDateTime EncodeDateTime(const DateTimeParts& p) {
    TDateTime result;
    if (TryEncodeDateTime(p, result)) return result;
    const TFormatSettings& fs = FormatSettings();
    char tried[96];
    // The parts are printed as given, even when out of range.
    std::snprintf(tried, sizeof tried, "%u%c%u%c%u %u%c%u%c%u%c%u", p.Year, fs.DateSeparator, p.Month,
                  fs.DateSeparator, p.Day, p.Hour, fs.TimeSeparator, p.Minute, fs.TimeSeparator, p.Second,
                  fs.DecimalSeparator, p.MilliSecond);
    throw EConvertError(std::string("''") + tried + "'' ne correspond pas \xE0 une date et une heure correctes");
}

DateTimeParts DecodeDateTime(TDateTime value) {
    int64_t ms = ToMilliseconds(value);
    int64_t days = ms / kMsPerDay, rest = ms % kMsPerDay;
    if (rest < 0) {
        rest += kMsPerDay;
        --days;
    }
    int64_t dayNumber = days + kDayNumberOfZero;
    DateTimeParts p;
    // No year has more than 366 days, so this starts at or below the answer and steps up: day
    // 730120 starts at 1995 and stops at 2000.
    int year = static_cast<int>(dayNumber / 366) + 1;
    while (DayNumber(year + 1, 1, 1) <= dayNumber) ++year;
    int month = 1;
    while (month < 12 && DayNumber(year, month + 1, 1) <= dayNumber) ++month;
    p.Year = static_cast<uint16_t>(year);
    p.Month = static_cast<uint16_t>(month);
    p.Day = static_cast<uint16_t>(dayNumber - DayNumber(year, month, 1) + 1);
    // The rest is below 86400000, so the hour stays under 24.
    p.Hour = static_cast<uint16_t>(rest / 3600000);
    p.Minute = static_cast<uint16_t>(rest / 60000 % 60);
    p.Second = static_cast<uint16_t>(rest / 1000 % 60);
    p.MilliSecond = static_cast<uint16_t>(rest % 1000);
    return p;
}

uint64_t MilliSecondsBetween(TDateTime a, TDateTime b) {
    int64_t difference = ToMilliseconds(a) - ToMilliseconds(b);
    return difference < 0 ? static_cast<uint64_t>(-difference) : static_cast<uint64_t>(difference);
}

TDateTime IncMilliSecond(TDateTime value, int64_t milliseconds) {
    return FromMilliseconds(ToMilliseconds(value) + milliseconds);
}

std::string FormatHourMinute(TDateTime value) {
    DateTimeParts p = DecodeDateTime(value);
    char text[16];  // room for any 16-bit parts, though an hour and a minute take two digits each
    std::snprintf(text, sizeof text, "%02u%c%02u", p.Hour, FormatSettings().TimeSeparator, p.Minute);
    return text;
}

TDateTime Now() {
    platform::LocalTime t = platform::LocalNow();
    DateTimeParts p{static_cast<uint16_t>(t.Year),   static_cast<uint16_t>(t.Month),  static_cast<uint16_t>(t.Day),
                    static_cast<uint16_t>(t.Hour),   static_cast<uint16_t>(t.Minute), static_cast<uint16_t>(t.Second),
                    static_cast<uint16_t>(t.MilliSecond)};
    return EncodeDateTime(p);
}

uint16_t CurrentYear() { return static_cast<uint16_t>(platform::LocalNow().Year); }

}  // namespace vcl
