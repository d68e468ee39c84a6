#include "recorder/console/ConsoleOrder.h"

#include <algorithm>

#include "recorder/console/OptionOrder.h"
#include "recorder/uVMOConfig.h"

bool UsesOptions(const std::vector<std::string>& arguments) {
    return std::ranges::any_of(arguments, [](const std::string& argument) { return argument.starts_with('-'); });
}

ConsoleOrder ReadConsoleOrder(const std::vector<std::string>& arguments, vcl::TDateTime now) {
    if (UsesOptions(arguments)) return ReadOptionOrder(arguments, now);
    Config->LoadFromText(JoinParams(arguments));
    ConsoleOrder order;
    order.Recording = ReadRecordingOrder(*Config);
    return order;
}
