/*
 * Identifies a process by its pid together with its start time, taken from /proc/<pid>/stat, so a
 * pid that a later process reuses never matches an earlier identity. IsRunning and AskToEnd rely
 * on that match. HasLaunchToken and FindLaunch look for the launch variable in a process's
 * environment to find the process again.
 */
#include "scheduler/platform/ProcessIdentity.h"

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace schedule {

std::optional<ProcessIdentity> IdentifyProcess(int64_t pid) {
    if (pid <= 0) return std::nullopt;
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(file, stat)) return std::nullopt;
    // The command name in parentheses may hold blanks and parentheses: the fields
    // counted start after the last ")", with the state, field 3.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(close + 1));
    std::string state, skipped;
    fields >> state;
    // After the state, fields 4 to 21 are skipped, so the next read is field 22: the start time in
    // clock ticks since boot.
    for (int field = 4; field < 22; ++field) fields >> skipped;
    uint64_t startTicks = 0;
    // A zombie or a dead process counts as gone, although its entry remains.
    if (!(fields >> startTicks) || state == "Z" || state == "X") return std::nullopt;
    return ProcessIdentity{pid, startTicks};
}

bool IsRunning(const ProcessIdentity& identity) {
    const auto now = IdentifyProcess(identity.Pid);
    return now && now->StartTicks == identity.StartTicks;
}

bool HasLaunchToken(int64_t pid, const std::string& token) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
    const std::string wanted = std::string(kLaunchVariable) + "=" + token;
    std::string variable;
    // Entries are separated by NULs, and only an exact NAME=token entry matches. A file that
    // cannot be read gives false.
    while (std::getline(file, variable, '\0'))
        if (variable == wanted) return true;
    return false;
}

std::optional<ProcessIdentity> FindLaunch(const std::string& token) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        // Only all-digit names are processes. The first process carrying the token wins, and its
        // identity is nullopt if it has ended since.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const int64_t pid = std::stoll(name);
        if (HasLaunchToken(pid, token)) return IdentifyProcess(pid);
    }
    return std::nullopt;
}

void AskToEnd(const ProcessIdentity& identity) {
    if (IsRunning(identity)) kill(static_cast<pid_t>(identity.Pid), SIGTERM);
}

}  // namespace schedule
