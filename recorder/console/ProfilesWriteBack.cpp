#include "recorder/console/ProfilesWriteBack.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/CodePage.h"
#include "recorder/console/ConsoleOrder.h"

namespace {

// The refusals of the permissions and of a read-only mount; any other failure is one to tell.
bool Forbidden(const char* path) {
    return access(path, W_OK) != 0 && (errno == EACCES || errno == EPERM || errno == EROFS);
}

// The write-back replaces the file a link points to by a new file beside it:
// that file and its folder must take writing. A file no one has the right to
// write is read-only for the owner of every right too.
bool MayBeReplaced(const std::string& fileName) {
    char* resolved = realpath(platform::AnsiToUtf8(fileName).c_str(), nullptr);
    if (!resolved) return true;  // gone: Save finds it changed and writes nothing
    const std::string target(resolved);
    std::free(resolved);
    struct stat info;
    if (stat(target.c_str(), &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    const std::string folder = target.substr(0, target.rfind('/') + 1);
    return !Forbidden(target.c_str()) && !Forbidden(folder.c_str());
}

}  // namespace

ProfilesWriteBack WriteProfilesBack(const TVMOListeProfils& profiles) {
    if (profiles.FileName.empty() || !MayBeReplaced(profiles.FileName)) return {};
    try {
        profiles.Save();
        return {};
    } catch (const std::exception& error) {
        return {true, ErrorLine(error)};
    }
}
