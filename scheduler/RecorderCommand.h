// The recorder's command line for one recording, in its option form.
#pragma once

#include <string>
#include <vector>

#include "scheduler/TimeText.h"
#include "scheduler/UserFolders.h"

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

// The folder of the program that `program` starts (a bare name is looked up on
// $PATH, links are followed, as the recorder finds its own folder), with its
// trailing separator; empty when there is no such program.
std::string RecorderFolder(const std::string& program, const EnvironmentLookup& environment);

}  // namespace schedule
