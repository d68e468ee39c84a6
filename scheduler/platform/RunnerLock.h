// One runner per database: a lock held as long as the runner's process lives.
#pragma once

#include <string>

namespace schedule {

class RunnerLock {
public:
    // Takes the lock on the database file itself (flock), so that a symlink or a hard
    // link reaches the same lock as the file's own name; raises std::runtime_error when
    // another runner holds it. SQLite's own locks are fcntl locks, which flock never
    // meets. The lock's descriptor is closed only with the lock: closing a descriptor
    // of the file would drop the process's fcntl locks on it.
    explicit RunnerLock(const std::string& databasePath);
    ~RunnerLock();
    RunnerLock(RunnerLock&& other) noexcept;
    RunnerLock& operator=(RunnerLock&& other) noexcept;
    RunnerLock(const RunnerLock&) = delete;
    RunnerLock& operator=(const RunnerLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace schedule
