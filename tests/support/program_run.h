// Runs one of the build's programs as a child process, the way a user runs it
// from a shell, and collects what it printed and its exit status.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvane::test {

struct ProgramRun {
    int status = -1;  // the exit status; -1 when the program did not exit normally
    std::string out;  // standard output
    std::string err;  // standard error
    std::string Both() const { return out + err; }
};

// The child's environment: the test process's own, with these variables set
// (a value) or removed (nullopt).
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;

ProgramRun RunProgram(const std::vector<std::string>& argv, const EnvironmentChanges& changes = {});

// The lines of a program's output, without their line ends.
std::vector<std::string> Lines(const std::string& text);

}  // namespace corvane::test
