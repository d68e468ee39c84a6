#include "recorder/console/OutputFileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/CodePage.h"
#include "recorder/console/ConsoleOrder.h"

namespace {

// Whether the path still names the file open as `fd`: a recording that ends
// removes the empty file it made, and a lock on that file would guard nothing.
bool StillNamed(int fd, const std::string& path) {
    struct stat opened, named;
    return fstat(fd, &opened) == 0 && stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

std::string NotTheFileExpected(const std::string& path) {
    return "\xC2\xAB " + path + " \xC2\xBB n'est plus le fichier de cet enregistrement (remplac\xC3\xA9 depuis) : "
           "il n'est pas \xC3\xA9" "crit";
}

}  // namespace

OutputFileLock::OutputFileLock(const std::string& fileName, const std::optional<FileIdentity>& expected)
    : path_(platform::AnsiToUtf8(fileName)) {
    // Never through a symbolic link: a link put at the name would have the recording written
    // into whatever it points to. Not blocking: a pipe put there would hold the recorder.
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    for (;;) {
        made_ = false;
        fd_ = open(path_.c_str(), flags);
        if (fd_ < 0 && errno == ENOENT && !expected) {
            fd_ = open(path_.c_str(), flags | O_CREAT | O_EXCL, 0666);
            made_ = fd_ >= 0;
            if (fd_ < 0 && errno == EEXIST) continue;
        }
        if (fd_ < 0 && errno == ELOOP)
            throw BadOrder("\xC2\xAB " + path_ + " \xC2\xBB est un lien symbolique : il n'est pas suivi");
        if (fd_ < 0 && expected) throw BadOrder(NotTheFileExpected(path_));
        if (fd_ < 0) return;
        // A device or a folder is the engine's to write or to refuse, unlocked, as it says why.
        struct stat info;
        if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
            close(fd_);
            fd_ = -1;
            made_ = false;
            if (expected) throw BadOrder(NotTheFileExpected(path_));
            return;
        }
        if (expected) {
            if (IdentityOf(info) != *expected) {
                close(fd_);
                fd_ = -1;
                throw BadOrder(NotTheFileExpected(path_));
            }
            made_ = info.st_size == 0;
        }
        if (flock(fd_, LOCK_EX | LOCK_NB) != 0) break;
        if (StillNamed(fd_, path_)) return;
        close(fd_);
    }
    const int error = errno;
    if (error == EWOULDBLOCK) {
        close(fd_);
        fd_ = -1;
        made_ = false;
        throw BadOrder("\xC2\xAB " + path_ + " \xC2\xBB : un autre enregistrement \xC3\xA9" "crit d\xC3\xA9j\xC3\xA0 ce fichier");
    }
    // Kept open all the same: the engine writes through it.
    warning_ = "\xC2\xAB " + path_ + " \xC2\xBB n'a pu \xC3\xAAtre verrouill\xC3\xA9 (" + std::strerror(error) +
               ") : un autre enregistrement pourrait l'\xC3\xA9" "crire aussi.";
}

std::optional<std::string> OutputFileLock::EnginePath() const {
    if (fd_ < 0) return std::nullopt;
    return "/proc/self/fd/" + std::to_string(fd_);
}

OutputFileLock::~OutputFileLock() { Release(); }

void OutputFileLock::Release() {
    if (fd_ < 0) return;
    struct stat info;
    // Removed while still locked, so that no other recording has taken it meanwhile.
    if (made_ && fstat(fd_, &info) == 0 && info.st_size == 0) unlink(path_.c_str());
    close(fd_);
    fd_ = -1;
}
