// XMLTV guides read as a stream (expat): each channel and programme is handed on as
// soon as it is read, so that memory does not grow with the guide.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "scheduler/readers/EpisodeNumber.h"
#include "scheduler/readers/TimeText.h"

namespace schedule {

struct GuideChannel {
    std::string Id;
    std::vector<std::string> DisplayNames;
    std::string Number;  // its logical channel number (<lcn>), the first given
    std::string Logo;    // the address of its first <icon src>
};

struct Programme {
    std::string ChannelId;
    TimePoint Start;
    std::optional<TimePoint> Stop;
    std::string Title, SubTitle, Description;
    EpisodeNumber Episode;
    bool New = false, PreviouslyShown = false;
    std::vector<std::string> Categories;  // each once, in the guide's order, at most kMostCategories
};

struct GuideReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct UnreadableTime {
    size_t Line = 0;
    std::string Text;
};

struct GuideReadCounts {
    size_t channels = 0, programmes = 0;
    size_t withoutTitle = 0;       // programmes without a channel or a title, skipped
    size_t unreadableStarts = 0;   // programmes skipped for a start that is no XMLTV time
    size_t unreadableStops = 0;    // programmes kept without their stop, which is no XMLTV time
    std::vector<UnreadableTime> firstUnreadable;  // the first few, where they are

    static constexpr size_t kUnreadableNamed = 3;
};

// Gives up to `size` bytes of the guide into `buffer`; 0 at its end.
using ByteReader = std::function<size_t(char* buffer, size_t size)>;

// Reads the guide and hands each channel and each programme to the callbacks as they
// come. Texts are cut at kLongestText bytes, a channel's names at kMostDisplayNames. Raises GuideReadError, naming `name`, when
// the bytes are not well-formed XML or not an XMLTV guide.
GuideReadCounts ReadXmltv(const ByteReader& read, const std::string& name,
                          const std::function<void(const GuideChannel&)>& onChannel,
                          const std::function<void(const Programme&)>& onProgramme);

constexpr size_t kLongestText = 64 * 1024;
// Display names kept for one channel; a guide gives a few.
constexpr size_t kMostDisplayNames = 32;
// Categories kept for one programme: a guide gives a few, often once per language.
constexpr size_t kMostCategories = 8;

}  // namespace schedule
