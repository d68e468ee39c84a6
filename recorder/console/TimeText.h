// The times and spans a person writes in the console recorder's options, to the second.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "vcl/rtl/DateTime.h"

// "90s", "45m", "1h30m", "2h5m10s": hours, minutes and seconds in this order,
// each at most once and at most six digits, in milliseconds.
std::optional<int64_t> ReadSpan(std::string_view text);

// A local time: "YYYY-MM-DD HH:MM[:SS]" (a T may stand for the blank),
// "HH:MM[:SS]" today, "now", or "+SPAN" from now. None when the text is none of
// these or names no real date and time.
std::optional<vcl::TDateTime> ReadWhen(std::string_view text, vcl::TDateTime now);
