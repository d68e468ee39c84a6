#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/CodePage.h"
#include "platform/FileReplace.h"
#include "platform/Files.h"

namespace platform {

const char PathSeparator = '/';

namespace {

// File names here are UTF-8, as the programs' texts; a path in Windows-1252,
// read as the Windows programs read it, becomes its UTF-8 form.
std::string NativeName(const std::string& path) { return AnsiToUtf8(path); }

std::optional<std::string> ReadNative(const std::string& native) {
    std::ifstream in(native, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return content.str();
}

// The file a path names through any symbolic links; the path itself while it names nothing.
std::string ResolvedTarget(const std::string& native) {
    char* resolved = realpath(native.c_str(), nullptr);
    if (!resolved) return native;
    std::string target(resolved);
    std::free(resolved);
    return target;
}

// Created exclusively under a random name beside `target`, drawn again on a
// clash, so that no other run (nor the leftover of a killed one) is in the way.
int CreateTemporaryBeside(const std::string& target, std::string& temporary) {
    std::random_device random;
    for (int attempt = 0; attempt < 64; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%08x%08x.tmp", random(), random());
        temporary = target + suffix;
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Only a privileged process may give the new file to the old one's owner;
// else it keeps at least the old group where this process belongs to it.
void TryToKeepOwner(int fd, const struct stat& old) {
    if (fchown(fd, old.st_uid, old.st_gid) != 0)
        static_cast<void>(fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0);
}

// The owner first, since giving a file away clears its set-id bits.
bool TakeOwnerAndMode(int fd, const struct stat& old) {
    TryToKeepOwner(fd, old);
    return fchmod(fd, old.st_mode & 07777) == 0;
}

bool WriteAll(int fd, const std::string& content) {
    size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<size_t>(n);
    }
    return fsync(fd) == 0;
}

// So that the new name survives a power cut as well as the content.
void SyncFolderOf(const std::string& file) {
    const std::string folder = file.substr(0, file.rfind('/') + 1);
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Removes the new file of a replace that did not happen, keeping the reason in errno.
void Discard(const std::string& temporary) {
    const int error = errno;
    unlink(temporary.c_str());
    errno = error;
}

}  // namespace

ReplaceOutcome ReplaceFileContent(const std::string& path, const std::optional<std::string>& expected,
                                  const std::string& content) {
    const std::string target = ResolvedTarget(NativeName(path));
    std::string temporary;
    const int fd = CreateTemporaryBeside(target, temporary);
    if (fd < 0) return ReplaceOutcome::Refused;
    struct stat old;
    bool ok = stat(target.c_str(), &old) != 0 || TakeOwnerAndMode(fd, old);
    ok = ok && WriteAll(fd, content);
    ok = close(fd) == 0 && ok;
    if (!ok) {
        Discard(temporary);
        return ReplaceOutcome::Failed;
    }
    if (expected && ReadNative(target) != expected) {
        Discard(temporary);
        return ReplaceOutcome::FileChanged;
    }
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        Discard(temporary);
        return ReplaceOutcome::Refused;
    }
    SyncFolderOf(target);
    return ReplaceOutcome::Replaced;
}

bool FileExists(const std::string& path) {
    struct stat info;
    return stat(NativeName(path).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat info;
    return stat(NativeName(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool DeleteFileAt(const std::string& path) { return unlink(NativeName(path).c_str()) == 0; }

uint64_t FileSize(const std::string& path) {
    struct stat info;
    if (stat(NativeName(path).c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return 0;
    return static_cast<uint64_t>(info.st_size);
}

std::optional<std::string> ReadSharedFile(const std::string& path) { return ReadNative(NativeName(path)); }

std::optional<std::string> WriteFileInPlace(const std::string& path, const std::string& content) {
    const int fd = open(NativeName(path).c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return LastFileError();
    const bool written = WriteAll(fd, content);
    const int error = errno;
    close(fd);
    errno = error;
    if (!written) return LastFileError();
    return std::nullopt;
}

std::string LastFileError() { return std::strerror(errno); }

std::string ProgramFolder() {
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "./";
    std::string path(buffer, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/') + 1);
}

}  // namespace platform
