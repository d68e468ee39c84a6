/*
 * Starts a program with its standard streams pointed at files and follows its end. SpawnWithLog
 * sets up redirections, the child's signal state, a new process group, an argument list and an
 * environment merged from the scheduler's and the caller's, then spawns. ReapIfEnded checks the
 * child's end without blocking. OpenProcessDescriptor gives a descriptor that becomes readable
 * when the process ends.
 */
#include "scheduler/platform/posix/SpawnedProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>

extern char** environ;

namespace schedule {

namespace {

// Owners of posix_spawn's two attribute objects.
class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
public:
    SpawnAttributes() { posix_spawnattr_init(&attributes_); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    posix_spawnattr_t* get() { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
};

}  // namespace

pid_t SpawnWithLog(const std::string& program, const std::vector<std::string>& arguments, const std::string& logPath,
                   const std::string& errorsPath, const std::vector<std::string>& environment) {
    FileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // O_APPEND keeps the output of earlier runs, O_NOFOLLOW refuses a symbolic link at the path,
    // and a file created here is readable only by its owner.
    posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW, 0600);
    posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, errorsPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW, 0600);

    // The child starts with no blocked signal and default handlers, whatever the scheduler set.
    SpawnAttributes attributes;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(attributes.get(), &none);
    posix_spawnattr_setsigdefault(attributes.get(), &all);
    // Group 0 gives the child a new process group whose id is its own pid.
    posix_spawnattr_setpgroup(attributes.get(), 0);
    posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    std::vector<char*> argv;
    // argv and envp only point into the caller's strings and into environ, so those must stay
    // unchanged until posix_spawnp returns; both lists end with a null pointer.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    std::vector<char*> envp;
    // A variable given replaces the scheduler's own of that name.
    const auto Given = [&environment](std::string_view variable) {
        // A variable with no '=' counts whole as its name. With environment {"TZ=UTC"}, environ's
        // "TZ=CET" is left out but "TZX=1" is kept, because the given text must have '=' right
        // after the name.
        const std::string_view name = variable.substr(0, variable.find('='));
        return std::any_of(environment.begin(), environment.end(), [name](const std::string& given) {
            return given.size() > name.size() && given.compare(0, name.size(), name) == 0 && given[name.size()] == '=';
        });
    };
    for (char** variable = environ; *variable; ++variable)
        if (!Given(*variable)) envp.push_back(*variable);
    // Given variables follow the kept ones, each exactly as the caller wrote it.
    for (const std::string& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawnp returns its error number and does not set errno, so strerror takes that number.
    const int error = posix_spawnp(&pid, program.c_str(), actions.get(), attributes.get(), argv.data(), envp.data());
    if (error != 0) throw SpawnError("cannot start " + program + ": " + std::strerror(error));
    return pid;
}

std::optional<ChildEnd> ReapIfEnded(pid_t pid) {
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child runs and -1 for a pid that is not an
    // unreaped child; neither gives a result.
    if (waitpid(pid, &status, WNOHANG) != pid) return std::nullopt;
    if (WIFEXITED(status)) return ChildEnd{WEXITSTATUS(status), std::nullopt};
    // Without WIFEXITED the child was ended by a signal, so the exit code stays empty.
    return ChildEnd{std::nullopt, WIFSIGNALED(status) ? std::optional<int>(WTERMSIG(status)) : std::nullopt};
}

// The raw system call returns the new descriptor, or -1 on failure.
int OpenProcessDescriptor(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

}  // namespace schedule
