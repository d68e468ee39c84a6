// Date-times as the class library holds them: days since 30 December 1899,
// the time of day as the fraction, in local time.
#pragma once

#include <cstdint>
#include <string>

#include "vcl/rtl/SysUtils.h"

namespace vcl {

using TDateTime = double;

struct DateTimeParts {
    uint16_t Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
};

bool IsValidDateTime(const DateTimeParts& parts);
bool TryEncodeDateTime(const DateTimeParts& parts, TDateTime& result);
// Raises EConvertError with "''%s'' ne correspond pas à une date et une heure correctes".
TDateTime EncodeDateTime(const DateTimeParts& parts);
DateTimeParts DecodeDateTime(TDateTime value);

// Whole milliseconds between two date-times, without sign.
uint64_t MilliSecondsBetween(TDateTime a, TDateTime b);
TDateTime IncMilliSecond(TDateTime value, int64_t milliseconds);

// "hh:nn" with the locale's time separator; the date is not shown.
std::string FormatHourMinute(TDateTime value);

// Current local date and time.
TDateTime Now();
uint16_t CurrentYear();

}  // namespace vcl
