// RunProgram on POSIX: posix_spawn with the output on two pipes.
#include "program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace corvane::test {
namespace {

// Inherited variables named in changes are dropped, then the set ones are appended. For example,
// {HOME: "/x", LANG: nullopt} replaces HOME and removes LANG.
std::vector<std::string> ChildEnvironment(const EnvironmentChanges& changes) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // An entry without '=' is matched by its whole text.
        if (changes.count(text.substr(0, text.find('='))) == 0) entries.push_back(text);
    }
    for (const auto& [name, value] : changes) {
        if (value) entries.push_back(name + "=" + *value);
    }
    return entries;
}

// The pointers point into the strings' own buffers and stay valid only while texts lives
// unchanged. The trailing null ends the list for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Reads both pipes to their ends; a child that fills one pipe while the other
// is read from can never stall.
void Drain(int outFd, int errFd, ProgramRun& run) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    // Counts the pipes not yet at their end.
    int open = 2;
    while (open > 0) {
        // A poll failure other than an interruption stops reading, keeping what was read so far.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // poll ignores a negative descriptor, so a finished pipe drops out without being
            // closed here.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& argv, const EnvironmentChanges& changes) {
    ProgramRun run;
    // Copied because Pointers needs writable strings.
    std::vector<std::string> arguments = argv;
    std::vector<std::string> environment = ChildEnvironment(changes);
    std::vector<char*> argvPointers = Pointers(arguments);
    std::vector<char*> envPointers = Pointers(environment);

    int outPipe[2], errPipe[2];
    // On failure the run keeps status -1 and empty output.
    if (::pipe(outPipe) != 0) return run;
    if (::pipe(errPipe) != 0) {
        ::close(outPipe[0]), ::close(outPipe[1]);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child closes its read ends and gets the write ends as its stdout and stderr. Stdin is
    // /dev/null, so the child never waits for input.
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    const int spawned =
        ::posix_spawn(&pid, argvPointers[0], &actions, nullptr, argvPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    // Drain can reach end of file only because the parent closed its own write ends just above.
    if (spawned == 0) {
        Drain(outPipe[0], errPipe[0], run);
        int status = 0;
        // Retried while a signal interrupts the wait.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else {
        // posix_spawn returns an error number, which is turned into text here.
        run.err = std::string("cannot start ") + argv[0] + ": " + std::strerror(spawned);
    }
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    return run;
}

}  // namespace corvane::test
