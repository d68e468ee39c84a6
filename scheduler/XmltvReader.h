// XMLTV guides: the channels and programmes of a file, read with pugixml.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "scheduler/TimeText.h"

namespace schedule {

struct GuideChannel {
    std::string Id;
    std::vector<std::string> DisplayNames;
};

struct Programme {
    std::string ChannelId;
    TimePoint Start;
    std::optional<TimePoint> Stop;
    std::string Title, SubTitle, Description, Episode;
};

struct GuideReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct GuideReadCounts {
    size_t channels = 0, programmes = 0, skipped = 0;
};

// Reads the guide and hands each channel, then each programme, to the callbacks as
// they come. pugixml holds the whole document meanwhile: memory grows with the file.
// A programme without a readable start or title is skipped and counted.
// Raises GuideReadError when the file cannot be read as XML.
GuideReadCounts ReadXmltvFile(const std::string& path, const std::function<void(const GuideChannel&)>& onChannel,
                              const std::function<void(const Programme&)>& onProgramme);

}  // namespace schedule
