#include "scheduler/RunnerLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace schedule {

RunnerLock::RunnerLock(const std::string& databasePath) {
    const std::string path = databasePath + ".runner";
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    // The kernel lets go of a flock when its process dies, however it dies.
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        close(fd_);
        throw std::runtime_error("another velmora-schedule run already serves " + databasePath);
    }
}

RunnerLock::~RunnerLock() { close(fd_); }

}  // namespace schedule
