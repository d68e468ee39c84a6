// The recording ordered on the command line, and the option text made for it:
// what every front end of the recorder reads at start, in one place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "recorder/uVMOConfig.h"
#include "recorder/uVelmoraProfils.h"
#include "vcl/rtl/DateTime.h"

struct RecordingOrder {
    vcl::TDateTime StartTime = 0;
    vcl::TDateTime StopTime = 0;
    std::string FileName, Title, Channel, Mrl, ProfileName;
    int32_t RtpPort = 0;
    std::string Mode;
};

// Why nothing may be recorded under `fileName`: it holds a double quote, a
// closing brace or a control character, any of which would let it rewrite the
// stream-output chain; the message shows each control character of the name
// as its code ("<0>"). Empty for a name that may be used.
std::optional<std::string> FileNameFault(const std::string& fileName);

// Reads the launch parameters in their order: start (default now), stop
// (default now plus one minute), the five hexadecimal texts, the port and the
// mode. Raises EConvertError for an impossible date, a bad hexadecimal pair,
// or a file name holding a double quote, a closing brace or a control character.
RecordingOrder ReadRecordingOrder(const TVMOConfig& config);

// The option lines for the order's profile, file and port.
std::vector<std::string> RecordingOptionLines(const TVMOListeProfils& profiles, const RecordingOrder& order);

// Loads "profils.xml" from the profiles folder into `profiles` when the file
// exists, and composes the option lines for the order's profile and file.
std::vector<std::string> ComposeRecordingOptions(TVMOListeProfils& profiles, const std::string& profilesDir,
                                                 const RecordingOrder& order);
