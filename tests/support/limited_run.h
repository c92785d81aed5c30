// Starts a program as a child process with a limit on the size of the files
// it writes, the way to interrupt its writing at a chosen point without
// root: past the limit the kernel kills it (SIGXFSZ), or, with that signal
// ignored, its write fails as on a full disk. Also reports the child's peak
// memory.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace corvane::test {

enum class AtFileSizeLimit { kNoLimit, kKilled, kWriteFails };

struct ChildEnd {
    bool exited = false;
    int exitStatus = -1;
    int signal = 0;
    long peakKiB = 0;
};

inline pid_t StartLimited(const std::vector<std::string>& argv, AtFileSizeLimit mode, rlim_t bytes = 0) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (mode != AtFileSizeLimit::kNoLimit) {
        struct rlimit limit {
            bytes, bytes
        };
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::signal(SIGXFSZ, mode == AtFileSizeLimit::kWriteFails ? SIG_IGN : SIG_DFL);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
}

inline ChildEnd WaitLimited(pid_t pid) {
    ChildEnd end;
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid) return end;
    end.exited = WIFEXITED(status);
    end.exitStatus = end.exited ? WEXITSTATUS(status) : -1;
    end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    end.peakKiB = usage.ru_maxrss;
    return end;
}

inline ChildEnd RunLimited(const std::vector<std::string>& argv, AtFileSizeLimit mode, rlim_t bytes = 0) {
    return WaitLimited(StartLimited(argv, mode, bytes));
}

}  // namespace corvane::test
