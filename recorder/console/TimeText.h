// The times and spans of the console recorder's options, read by the grammar
// both console programs share, in the recorder's local date-times.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/TimeText.h"
#include "vcl/rtl/DateTime.h"

// A span (see common/TimeText.h) in milliseconds.
std::optional<int64_t> ReadSpan(std::string_view text);

// A time (see common/TimeText.h) as a local date-time; `now` keeps its milliseconds.
std::optional<vcl::TDateTime> ReadWhen(std::string_view text, vcl::TDateTime now,
                                       timetext::DaySide side = timetext::DaySide::AtOrAfter);
