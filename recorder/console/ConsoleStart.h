// What the console recorder does before it records: reads its order, answers
// --help, --version and --list-profiles, says which profiles file it uses, loads
// it and composes the option text.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "recorder/RecordingOrder.h"
#include "common/ProfilesPlaces.h"
#include "recorder/uVelmoraProfils.h"

struct ConsoleStart {
    // The command line asked for an answer, now printed: there is nothing to record.
    bool Answered = false;
    RecordingOrder Order;
    std::string Chain;  // the profile's stream-output chain in UTF-8, before the file is put in
    std::vector<std::string> OptionLines;
    // What the user should know before the recording starts, in UTF-8; empty
    // when there is nothing.
    std::string Warning;
};

// Loads the profiles into `profiles`, to be written back at the end unless
// they are the system's. Raises BadOrder or EConvertError for a bad order.
ConsoleStart StartFromCommandLine(const std::vector<std::string>& arguments, const std::string& programFolder,
                                  const EnvironmentLookup& environment, std::ostream& out,
                                  TVMOListeProfils& profiles);
