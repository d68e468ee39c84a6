// What the console recorder is asked to do: the launch parameters of
// Velmora_Recorder.exe (NAME=VALUE), or options in the usual Linux form.
#pragma once

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "recorder/RecordingOrder.h"
#include "vcl/rtl/DateTime.h"

enum class ConsoleAction { Record, Help, Version, ListProfiles };

// Its texts, paths included, are UTF-8, the system's encoding.
struct ConsoleOrder {
    ConsoleAction Action = ConsoleAction::Record;
    RecordingOrder Recording;
    // --profiles; empty when the profiles are to be looked for.
    std::string ProfilesFile;
};

// An order the recorder refuses; the message is one line of UTF-8 text that
// names the option or the launch parameter at fault.
class BadOrder : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Options are in use as soon as one argument begins with a dash; otherwise
// every argument is a launch parameter, read as the window reads them, its
// Windows-1252 texts then turned into UTF-8.
bool UsesOptions(const std::vector<std::string>& arguments);

// Raises BadOrder for bad options or a bad launch parameter (an impossible
// date or a bad hexadecimal pair).
ConsoleOrder ReadConsoleOrder(const std::vector<std::string>& arguments, vcl::TDateTime now);

// What the recorder makes of its arguments as if it started at `now`, without
// starting anything: the order, or why it refuses it.
struct OrderReading {
    std::optional<ConsoleOrder> Order;
    // The line the recorder prints for a refused order, in UTF-8; empty with an order.
    std::string Refusal;
};
OrderReading ReadOrderOrRefusal(const std::vector<std::string>& arguments, vcl::TDateTime now);

// The line the recorder prints on standard error for an error that stops it, in UTF-8.
std::string ErrorLine(const std::exception& error);
