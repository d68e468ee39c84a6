// One runner per database: a lock held as long as the runner's process lives.
#pragma once

#include <string>

namespace schedule {

class RunnerLock {
public:
    // Takes the lock on "DATABASE.runner"; raises std::runtime_error when another runner holds it.
    explicit RunnerLock(const std::string& databasePath);
    ~RunnerLock();
    RunnerLock(const RunnerLock&) = delete;
    RunnerLock& operator=(const RunnerLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace schedule
