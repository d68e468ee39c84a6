// The times and spans of the console recorder's options, read by the grammar
// both console programs share, against the recorder's local date-times.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/TimeText.h"
#include "vcl/rtl/DateTime.h"

// A span (see common/TimeText.h) in milliseconds.
std::optional<int64_t> ReadSpan(std::string_view text);

// A time (see common/TimeText.h) read against the local `now`, which keeps its milliseconds.
timetext::WhenReading ReadWhen(std::string_view text, vcl::TDateTime now,
                               timetext::DaySide side = timetext::DaySide::AtOrAfter);

// An instant as a local date-time, and a local date-time as an instant.
vcl::TDateTime LocalOf(timetext::Instant instant);
timetext::Instant InstantOf(vcl::TDateTime local);
