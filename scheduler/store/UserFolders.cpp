/*
 * Builds the default database path and videos folder from XDG variables, read through the given
 * lookup rather than straight from the process environment. A variable that is unset or not
 * absolute falls back to a folder under HOME.
 */
#include "scheduler/store/UserFolders.h"

namespace schedule {

namespace {

// An XDG variable counts only when it holds an absolute path.
std::string Variable(const EnvironmentLookup& environment, const char* name) {
    const char* value = environment(name);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string Home(const EnvironmentLookup& environment) {
    const char* home = environment("HOME");
    // An unset HOME gives "", so the fallback starts at the root, e.g. "" + "/" + ".local/share"
    // gives "/.local/share".
    return home ? home : "";
}

std::string XdgFolder(const EnvironmentLookup& environment, const char* variable, const char* fallbackUnderHome) {
    std::string folder = Variable(environment, variable);
    return folder.empty() ? Home(environment) + "/" + fallbackUnderHome : folder;
}

}  // namespace

std::string DefaultDatabasePath(const EnvironmentLookup& environment) {
    return XdgFolder(environment, "XDG_DATA_HOME", ".local/share") + "/velmora/schedule.db";
}

std::string DefaultVideosFolder(const EnvironmentLookup& environment) {
    return XdgFolder(environment, "XDG_VIDEOS_DIR", "Videos");
}

}  // namespace schedule
