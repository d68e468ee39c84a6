/*
 * Holds an exclusive flock on the database file while a RunnerLock lives, so only one runner works
 * a database at a time. A move hands the descriptor on and leaves -1 behind, which the destructor
 * skips.
 */
#include "scheduler/platform/RunnerLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace schedule {

RunnerLock::RunnerLock(const std::string& databasePath) {
    // The lock belongs to the file, so two paths to one database contend for the same lock. The
    // file is made if missing.
    fd_ = open(databasePath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) throw std::runtime_error("cannot open " + databasePath + ": " + std::strerror(errno));
    // The kernel lets go of a flock when its process dies, however it dies.
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd_);
        if (error == EWOULDBLOCK)
            throw std::runtime_error("another velmora-schedule run or serve already runs the recordings of " +
                                     databasePath + " (one runner per database, whatever its path)");
        throw std::runtime_error("cannot lock " + databasePath + ": " + std::strerror(error));
    }
}

RunnerLock::~RunnerLock() {
    if (fd_ >= 0) close(fd_);
}

RunnerLock::RunnerLock(RunnerLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

RunnerLock& RunnerLock::operator=(RunnerLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

}  // namespace schedule
