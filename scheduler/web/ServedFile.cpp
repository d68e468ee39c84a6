#include "scheduler/web/ServedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "scheduler/web/RequestBody.h"

namespace schedule::web {

ServedFile ServedFile::Open(const std::string& path, const std::optional<FileIdentity>& recorded) {
    const RequestError none(404, "this recording has no file");
    // Not blocking: a pipe put at the name would hold the request forever.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw none;
    std::shared_ptr<const int> descriptor(new int(fd), [](const int* owned) {
        close(*owned);
        delete owned;
    });
    struct stat info;
    // A file of another account is none of the owner's recordings, whatever the database says.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) throw none;
    // A recording made before identities were kept is served on the checks above alone.
    if (recorded && IdentityOf(info) != *recorded)
        throw RequestError(410, "the file at this recording's name is not the one it recorded (replaced since): "
                                "it is not served");
    return ServedFile(std::move(descriptor), static_cast<uint64_t>(info.st_size));
}

bool ServedFile::Send(uint64_t offset, uint64_t length, const std::function<bool(const char*, size_t)>& write) const {
    char buffer[64 * 1024];
    while (length > 0) {
        const ssize_t got = pread(*descriptor_, buffer, static_cast<size_t>(std::min<uint64_t>(length, sizeof buffer)),
                                  static_cast<off_t>(offset));
        if (got <= 0 || !write(buffer, static_cast<size_t>(got))) return false;
        offset += static_cast<uint64_t>(got);
        length -= static_cast<uint64_t>(got);
    }
    return true;
}

}  // namespace schedule::web
