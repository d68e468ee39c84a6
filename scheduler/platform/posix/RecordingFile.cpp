/*
 * Keeps recordings from writing into a file that was swapped under them. A file's identity is
 * taken when it is prepared, then compared on later looks. It also reports what lies at a name,
 * deletes names, and tests whether a recorder holds a file's exclusive flock.
 */
#include "scheduler/platform/RecordingFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace schedule {

namespace {

std::string Replaced(const std::string& path) {
    return path + " is no longer the file this recording wrote (it was replaced since): not appended to";
}

}  // namespace

std::optional<Message> ReplacedSince(const std::string& path, const std::optional<FileIdentity>& kept) {
    struct stat info;
    // With no kept identity, or a name that cannot be looked at, nothing is reported. lstat looks
    // at a link itself, so a link put at the name counts as a replacement.
    if (!kept || lstat(path.c_str(), &info) != 0 || IdentityOf(info) == *kept) return std::nullopt;
    return Message{"reason.file-replaced", {{"file", path}}, {}};
}

std::optional<FileIdentity> PrepareRecordingFile(const std::string& path, const std::optional<FileIdentity>& kept) {
    // Not blocking: a pipe put at the name would hold the runner.
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = open(path.c_str(), flags);
    // The file is made only when missing. O_EXCL makes the open fail when another file appears at
    // the name in between.
    const bool made = fd < 0 && errno == ENOENT && (fd = open(path.c_str(), flags | O_CREAT | O_EXCL, 0666)) >= 0;
    if (fd < 0) return std::nullopt;
    struct stat info;
    const bool plain = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    close(fd);
    if (!plain) return std::nullopt;
    const FileIdentity identity = IdentityOf(info);
    // A file made just now has a new identity by design. Only an existing file that differs from
    // the kept identity is a replacement.
    if (kept && !made && identity != *kept)
        throw FileReplaced(Replaced(path));
    return identity;
}

std::optional<FileIdentity> IdentityOfPath(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return std::nullopt;
    return IdentityOf(info);
}

std::optional<FileAtName> LookAtName(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return std::nullopt;
    return FileAtName{IdentityOf(info), static_cast<uint64_t>(info.st_size), S_ISREG(info.st_mode)};
}

void RemoveName(const std::string& path) {
    if (unlink(path.c_str()) != 0) throw std::system_error(errno, std::generic_category(), "cannot delete " + path);
}

bool FileLockedByARecorder(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Only a refusal with EWOULDBLOCK means another holder. Any other failure, or getting the
    // lock, counts as unlocked.
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);  // lets go of the lock, taken only to look
    return locked;
}

}  // namespace schedule
