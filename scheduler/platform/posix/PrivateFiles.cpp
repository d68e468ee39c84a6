/*
 * Makes folders and files that only their owner can use. Folders are made 0700 one part of the
 * path at a time, and a file is made 0600 without following a symbolic link. A file is rewritten
 * by writing a temporary file beside it and renaming that over the name. Failures throw
 * system_error carrying errno.
 */
#include "scheduler/platform/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace schedule {

namespace {

[[noreturn]] void Fail(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

}  // namespace

void MakePrivateFolders(const std::string& folder) {
    std::filesystem::path made;
    for (const auto& part : std::filesystem::path(folder)) {
        made /= part;
        // Parts that already exist keep their own modes. Only new ones get 0700, further narrowed
        // by the umask.
        if (mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) Fail("cannot make the folder " + made.string());
    }
}

void MakePrivateFileIfMissing(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        close(fd);
        return;
    }
    struct stat info;
    // An existing file is left as it is, unless the name is a symbolic link, which is refused.
    if (errno != EEXIST || lstat(path.c_str(), &info) != 0) Fail("cannot make " + path);
    if (S_ISLNK(info.st_mode)) {
        errno = ELOOP;
        Fail(path + " is a symbolic link");
    }
}

void WritePrivateFile(const std::string& path, const std::string& text) {
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());  // 0600, made anew
    if (fd < 0) Fail("cannot write " + path);
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const int error = errno;
    // rename swaps the name in one step, so a reader sees either the old text or the new. On
    // failure the temporary file is removed and the first error is reported.
    if (close(fd) != 0 || !written || rename(temporary.c_str(), path.c_str()) != 0) {
        const int failure = written ? errno : error;
        unlink(temporary.c_str());
        errno = failure;
        Fail("cannot write " + path);
    }
}

}  // namespace schedule
