#include "recorder/console/ConsoleOrder.h"

#include <algorithm>

#include "recorder/TextLines.h"
#include "recorder/console/OptionOrder.h"
#include "recorder/uVMOConfig.h"

bool UsesOptions(const std::vector<std::string>& arguments) {
    return std::ranges::any_of(arguments, [](const std::string& argument) { return argument.starts_with('-'); });
}

ConsoleOrder ReadConsoleOrder(const std::vector<std::string>& arguments, vcl::TDateTime now) {
    if (UsesOptions(arguments)) return ReadOptionOrder(arguments, now);
    TVMOConfig config;
    config.LoadFromText(JoinLines(arguments));
    ConsoleOrder order;
    order.Recording = ReadRecordingOrder(config);
    return order;
}
