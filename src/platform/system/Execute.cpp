// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Execute.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "Spawn.h"

// Runs a command from a list of arguments, with no shell in between: its name is looked up, the
// program spawned and its wait status turned into one number. Execute does all of this and blocks
// until the end. Callers that wait in an event loop use the steps singly and must then reap the
// child themselves.
extern char** environ;

namespace platform {

namespace {

bool IsExecutableFile(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::is_regular_file(file, error) && ::access(file.c_str(), X_OK) == 0;
}

}  // namespace

std::filesystem::path FindCommand(const std::string& name, const CommandSearch& search) {
    // With a slash, an absolute name would replace the folder in `dir / name`, and "../x" would
    // leave it.
    if (name.empty() || name.find('/') != std::string::npos) {
        return {};
    }
    std::string_view rest = search.path;
    // "/usr/bin::/bin" yields "/usr/bin", "" and "/bin"; the last entry has no colon after it and
    // is still tried before the loop ends.
    while (true) {
        const std::size_t colon = rest.find(':');
        const std::filesystem::path dir(rest.substr(0, colon));
        // An empty or relative entry of PATH ("", ".", "bin") would be looked up from the
        // working directory; the program never runs commands from there.
        if (dir.is_absolute()) {
            const std::filesystem::path candidate = dir / name;
            if (IsExecutableFile(candidate)) {
                return candidate;
            }
        }
        if (colon == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(colon + 1);
    }
    if (!search.programDir.empty()) {
        const std::filesystem::path beside = search.programDir / name;
        if (IsExecutableFile(beside)) {
            return beside;
        }
    }
    return {};
}

pid_t SpawnCommand(const std::vector<std::string>& arguments, const CommandSearch& search,
                   int errorFd) {
    if (arguments.empty()) {
        return -1;
    }
    const std::filesystem::path command = FindCommand(arguments.front(), search);
    if (command.empty()) {
        return -1;
    }
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        // These pointers borrow from `arguments`, which outlives the spawn call.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (errorFd >= 0) {
        // The duplicate lacks close-on-exec, so the command keeps it even where `errorFd` itself
        // closes.
        posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO);
    }
    pid_t pid = 0;
    const int started = posix_spawn(&pid, command.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number, so anything but 0 means no child to reap.
    return started == 0 ? pid : -1;
}

int OpenProcessDescriptor(pid_t pid) {
    // Readable once the process ends; negative on failure. The caller closes it.
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

int ExitStatusOf(int waitStatus) {
    // Exit code 3 gives 3; death by a signal gives -1, as a failed start does.
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
}

int Execute(const std::vector<std::string>& arguments, const CommandSearch& search) {
    const pid_t pid = SpawnCommand(arguments, search);
    if (pid < 0) {
        return -1;
    }
    int status = 0;
    // An interrupted wait is taken up again, or the ended child would stay a zombie.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return ExitStatusOf(status);
}

}  // namespace platform
