// The recorder's command line for one recording, in its option form.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "scheduler/store/UserFolders.h"

namespace schedule {

struct RecorderOrder {
    std::string Address, File, Title, Channel, Profile, ProfilesFile;
    std::chrono::seconds Remaining{0};  // what is left of the window, padding included
};

// The arguments after the program's name. The time to record is a duration: it means
// the same whatever the wall clock or the time zone does meanwhile. Each value is
// joined to its option ("--title=--help"), so that no text is read as an option.
std::vector<std::string> RecorderArguments(const RecorderOrder& order);

// A span as the recorder reads it: "1h5m", "45s"; at least one second.
std::string SpanText(std::chrono::seconds span);

// The recorder to start: `named` (--recorder or $VELMORA_RECORDER) when given, else
// "velmora-recorder" in `programFolder` when it is there, else the bare name, for PATH.
std::string RecorderProgram(const std::string& named, const std::string& programFolder);

// The folder of the program that `program` starts (a bare name is looked up on
// $PATH, links are followed, as the recorder finds its own folder), with its
// trailing separator; empty when there is no such program.
std::string RecorderFolder(const std::string& program, const EnvironmentLookup& environment);

}  // namespace schedule
