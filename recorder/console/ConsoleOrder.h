// What the console recorder is asked to do: the launch parameters of
// Velmora_Recorder.exe (NAME=VALUE), or options in the usual Linux form.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "recorder/RecordingOrder.h"
#include "vcl/rtl/DateTime.h"

enum class ConsoleAction { Record, Help, Version, ListProfiles };

struct ConsoleOrder {
    ConsoleAction Action = ConsoleAction::Record;
    RecordingOrder Recording;
    // --profiles, in the programs' code page as every path; empty when the
    // profiles are to be looked for.
    std::string ProfilesFile;
};

// An order the recorder refuses; the message is one line of Windows-1252 text
// that names the option at fault.
class BadOrder : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Options are in use as soon as one argument begins with a dash; otherwise
// every argument is a launch parameter, read as the window reads them.
bool UsesOptions(const std::vector<std::string>& arguments);

// Raises BadOrder for bad options, and EConvertError for a bad launch
// parameter (an impossible date or a bad hexadecimal pair).
ConsoleOrder ReadConsoleOrder(const std::vector<std::string>& arguments, vcl::TDateTime now);
