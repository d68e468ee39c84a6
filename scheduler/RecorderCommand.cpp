/*
 * Turns a RecorderOrder into the recorder's argument list and chooses which recorder program to
 * start.
 */
#include "scheduler/RecorderCommand.h"

#include <unistd.h>

namespace schedule {

namespace {

constexpr const char* kRecorderName = "velmora-recorder";

}  // namespace

std::vector<std::string> RecorderArguments(const RecorderOrder& order) {
    // Address, file, start and stop are always passed, in this order, with times in local text.
    std::vector<std::string> arguments = {"--mrl", order.Address, "--file", order.File,
                                          "--start", FormatLocal(order.Start), "--stop", FormatLocal(order.Stop)};
    const std::pair<const char*, const std::string*> optional[] = {
        {"--title", &order.Title}, {"--channel", &order.Channel}, {"--profile", &order.Profile},
        {"--profiles", &order.ProfilesFile}};
    for (const auto& [option, value] : optional) {
        // An empty optional field leaves out both the option and its value, never passing an empty
        // argument.
        if (value->empty()) continue;
        arguments.emplace_back(option);
        arguments.push_back(*value);
    }
    return arguments;
}

std::string RecorderProgram(const std::string& named, const std::string& programFolder) {
    if (!named.empty()) return named;
    // programFolder must end with its separator: "/opt/v/" gives "/opt/v/velmora-recorder", used
    // only when it is executable.
    const std::string beside = programFolder + kRecorderName;
    if (access(beside.c_str(), X_OK) == 0) return beside;
    return kRecorderName;
}

}  // namespace schedule
