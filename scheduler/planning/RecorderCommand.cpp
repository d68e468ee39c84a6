/*
 * Builds the recorder's command line and picks which recorder program to start. RecorderArguments
 * joins each value to its option and writes the duration with SpanText. RecorderProgram prefers
 * the given name, then a copy beside this program, then a bare name. RecorderFolder resolves that
 * name through PATH and follows links to the real folder.
 */
#include "scheduler/planning/RecorderCommand.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>

#include "scheduler/platform/Programs.h"

namespace schedule {

namespace {

constexpr const char* kRecorderName = "velmora-recorder";

// `program` itself when it holds a slash, else the first executable of that name on $PATH.
std::optional<std::filesystem::path> ProgramPath(const std::string& program, const EnvironmentLookup& environment) {
    if (program.find('/') != std::string::npos) return program;
    const char* path = environment("PATH");
    // An unset PATH gives no folders to search, so a bare name is then not found; an empty entry
    // between colons stands for the current folder.
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder.empty() ? "." : folder) / program;
        if (IsExecutable(candidate.string())) return candidate;
    }
    return std::nullopt;
}

}  // namespace

std::string SpanText(std::chrono::seconds span) {
    // Zero or negative spans become one second. Example: 3905 s gives hours 1, minutes 5, seconds
    // 5, so "1h5m5s"; 3600 s gives just "1h", since zero parts are left out.
    const int64_t total = std::max<int64_t>(span.count(), 1);
    const int64_t hours = total / 3600, minutes = total / 60 % 60, seconds = total % 60;
    std::string text;
    if (hours > 0) text += std::to_string(hours) + "h";
    if (minutes > 0) text += std::to_string(minutes) + "m";
    if (seconds > 0) text += std::to_string(seconds) + "s";
    return text;
}

std::vector<std::string> RecorderArguments(const RecorderOrder& order) {
    std::vector<std::string> arguments = {"--mrl=" + order.Address, "--file=" + order.File,
                                          "--duration=" + SpanText(order.Remaining)};
    const std::pair<const char*, const std::string*> optional[] = {
        {"--title=", &order.Title}, {"--channel=", &order.Channel}, {"--profile=", &order.Profile},
        {"--profiles=", &order.ProfilesFile}};
    // Empty optional values are left out entirely rather than passed as an empty option.
    for (const auto& [option, value] : optional)
        if (!value->empty()) arguments.push_back(option + *value);
    return arguments;
}

std::string RecorderProgram(const std::string& named, const std::string& programFolder) {
    if (!named.empty()) return named;
    // The folder is joined without adding a separator, so it must already end in one.
    const std::string beside = programFolder + kRecorderName;
    if (IsExecutable(beside)) return beside;
    return kRecorderName;
}

std::string RecorderFolder(const std::string& program, const EnvironmentLookup& environment) {
    if (program.empty()) return "";
    const std::optional<std::filesystem::path> path = ProgramPath(program, environment);
    std::error_code error;
    // canonical follows every link and reports failure, such as a missing file, through `error`
    // instead of throwing; either failure gives the empty folder.
    const std::filesystem::path real = path ? std::filesystem::canonical(*path, error) : std::filesystem::path();
    if (!path || error) return "";
    return real.parent_path().string() + "/";
}

}  // namespace schedule
