/*
 * Runs helper programs, each in a process group of its own with the lowest CPU priority and the
 * idle disk class. SpawnHelper prepares each start. Start records the pid under a handle, Running
 * reaps it without blocking once it has ended, and Stop or the destructor kills its group and
 * reaps it. Output instead runs one helper to its end through a pipe, within a time limit. Start,
 * Running and Stop lock a mutex around the handle map.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "scheduler/platform/HelperPrograms.h"
#include "scheduler/platform/ProcessEnd.h"

extern char** environ;

namespace schedule {

namespace {

// The idle disk class and the weakest CPU share: a helper gets what recordings leave.
constexpr int kIoprioClassIdle = 3, kIoprioClassShift = 13, kIoprioWhoProcess = 1;
// 19 is the highest nice value, so a helper gives way to every process of ordinary priority.
constexpr int kLowestCpuPriority = 19;

// Descriptor 3 of a helper: the file it reads.
constexpr int kInputDescriptor = 3;

// Destroys the spawn actions and attributes on every way out of SpawnHelper, including the throw
// of SpawnError.
class SpawnSetup {
public:
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attributes_);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

// Starts a helper in a process group of its own, its output to `output` (a descriptor, or
// /dev/null when -1), then lowers its priorities before it has loaded its libraries.
pid_t SpawnHelper(const HelperStart& start, int output) {
    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (output >= 0)
        posix_spawn_file_actions_adddup2(&setup.actions_, output, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&setup.actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions_, STDERR_FILENO, start.ErrorsPath.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW, 0600);
    if (start.Input) posix_spawn_file_actions_adddup2(&setup.actions_, *start.Input, kInputDescriptor);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // The helper starts with no signal blocked and every signal at its default, whatever this
    // process blocks. Process group 0 makes it lead a new group whose id is its pid, which
    // kill(-pid) relies on.
    posix_spawnattr_setsigmask(&setup.attributes_, &none);
    posix_spawnattr_setsigdefault(&setup.attributes_, &all);
    posix_spawnattr_setpgroup(&setup.attributes_, 0);
    posix_spawnattr_setflags(&setup.attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    std::vector<char*> argv{const_cast<char*>(start.Program.c_str())};
    for (const std::string& argument : start.Arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, start.Program.c_str(), &setup.actions_, &setup.attributes_, argv.data(), environ);
    if (error != 0) throw SpawnError("cannot start " + start.Program + ": " + std::strerror(error));
    // Both priorities are set from outside after the spawn, and their results are not checked. The
    // I/O value puts the class above the shift: 3 << 13 = 24576.
    setpriority(PRIO_PROCESS, static_cast<id_t>(pid), kLowestCpuPriority);
    syscall(SYS_ioprio_set, kIoprioWhoProcess, pid, kIoprioClassIdle << kIoprioClassShift);
    return pid;
}

// Kills the whole group, then waits for the helper itself, retrying when a signal interrupts the
// wait. Other members of the group are not waited for.
void EndAndReap(pid_t pid) {
    kill(-pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

class PosixHelperPrograms final : public HelperPrograms {
public:
    ~PosixHelperPrograms() override {
        for (const auto& [handle, pid] : helpers_) EndAndReap(pid);
    }

    HelperHandle Start(const HelperStart& start) override {
        const pid_t pid = SpawnHelper(start, -1);
        const std::lock_guard lock(mutex_);
        helpers_[next_] = pid;
        return next_++;
    }

    bool Running(HelperHandle helper) override {
        const std::lock_guard lock(mutex_);
        const auto found = helpers_.find(helper);
        if (found == helpers_.end()) return false;
        // WNOHANG gives 0 while it runs. Once it is reaped, its pid may be reused, so the entry is
        // dropped, and later calls on the handle find no helper.
        if (waitpid(found->second, nullptr, WNOHANG) != found->second) return true;
        helpers_.erase(found);
        return false;
    }

    void Stop(HelperHandle helper) override {
        const std::lock_guard lock(mutex_);
        const auto found = helpers_.find(helper);
        if (found == helpers_.end()) return;
        EndAndReap(found->second);
        helpers_.erase(found);
    }

    // Gives the helper's standard output only when the helper closes it before `limit` and then
    // exits with status 0. A timeout, a read error or any other end gives nullopt.
    std::optional<std::string> Output(const HelperStart& start, std::chrono::milliseconds limit) override {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) throw SpawnError(std::string("cannot make a pipe: ") + std::strerror(errno));
        pid_t pid = -1;
        try {
            pid = SpawnHelper(start, ends[1]);
        } catch (...) {
            close(ends[0]);
            close(ends[1]);
            throw;
        }
        // The parent's write end must be closed, or the read would never see end of file.
        close(ends[1]);
        std::string output;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        bool ended = false;
        for (;;) {
            // The time left is worked out afresh each turn, so interrupted polls never stretch the
            // deadline. For example, with a limit of 2000 ms and 1500 ms gone, the poll waits at
            // most 500 ms.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd readable{ends[0], POLLIN, 0};
            if (poll(&readable, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[4096];
            const ssize_t got = read(ends[0], buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                ended = got == 0;
                break;
            }
            output.append(buffer, static_cast<size_t>(got));
        }
        close(ends[0]);
        // Without end of file the helper may still be running, so its group is killed rather than
        // waited on.
        if (!ended) {
            EndAndReap(pid);
            return std::nullopt;
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
        return output;
    }

private:
    std::mutex mutex_;
    std::map<HelperHandle, pid_t> helpers_;
    // Starts at 1 and only grows, so no handle is given twice.
    HelperHandle next_ = 1;
};

}  // namespace

std::unique_ptr<HelperPrograms> MakeHelperPrograms() { return std::make_unique<PosixHelperPrograms>(); }

}  // namespace schedule
