// The recorder's command line for one recording, in its option form.
#pragma once

#include <string>
#include <vector>

#include "scheduler/TimeText.h"

namespace schedule {

struct RecorderOrder {
    std::string Address, File, Title, Channel, Profile, ProfilesFile;
    TimePoint Start, Stop;  // padding included
};

// The arguments after the program's name. The start and stop are the planned ones
// even when the recording starts late: the recorder then records what remains and
// still ends on its own at the planned end.
std::vector<std::string> RecorderArguments(const RecorderOrder& order);

// The recorder to start: `named` (--recorder or $VELMORA_RECORDER) when given, else
// "velmora-recorder" in `programFolder` when it is there, else the bare name, for PATH.
std::string RecorderProgram(const std::string& named, const std::string& programFolder);

}  // namespace schedule
