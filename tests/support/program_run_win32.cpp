// RunProgram on Windows: CreateProcess with an environment block of its own
// and the output on two pipes, each read by a thread of its own so that a
// child that fills one pipe never stalls.
#include <windows.h>

#include <cstring>
#include <thread>

#include "program_run.h"

namespace corvane::test {
namespace {

// The command line that the C runtime splits back into argv.
std::string Quoted(const std::string& argument) {
    // An argument with no space, tab or quote passes unchanged; an empty one still gets quoted so
    // that it remains an argument of its own.
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled and one more escapes the quote: a\"b becomes
        // "a\\\"b".
        if (c == '"') backslashes = backslashes * 2 + 1;
        quoted.append(backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + "\"";
}

// The process's environment with the changes: "NAME=value\0...\0\0".
std::string EnvironmentBlock(const EnvironmentChanges& changes) {
    std::string block;
    LPCH strings = ::GetEnvironmentStringsA();
    for (LPCSTR entry = strings; *entry != '\0'; entry += std::strlen(entry) + 1) {
        const std::string text = entry;
        // The search starts at index 1, so an entry that begins with '=' keeps that '=' in its
        // name.
        const std::size_t equals = text.find('=', 1);  // "=C:=C:\dir" entries start with '='
        // Any inherited variable named in the changes is dropped here and written again below,
        // only if it has a value.
        if (changes.count(text.substr(0, equals)) == 0) block.append(text).push_back('\0');
    }
    ::FreeEnvironmentStringsA(strings);
    for (const auto& [name, value] : changes) {
        // A change without a value just removes the variable.
        if (value) block.append(name + "=" + *value).push_back('\0');
    }
    // A second NUL after the last entry ends the block.
    block.push_back('\0');
    return block;
}

void ReadAll(HANDLE hPipe, std::string* sink) {
    char buffer[4096];
    DWORD nRead = 0;
    // Reading stops when ReadFile fails, as it does once every write end of the pipe is closed, or
    // when it reads nothing.
    while (::ReadFile(hPipe, buffer, sizeof buffer, &nRead, nullptr) && nRead > 0)
        sink->append(buffer, nRead);
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& argv, const EnvironmentChanges& changes) {
    ProgramRun run;
    std::string commandLine;
    for (const std::string& argument : argv)
        commandLine += (commandLine.empty() ? "" : " ") + Quoted(argument);
    std::string environment = EnvironmentBlock(changes);

    // The handles are inheritable so the child receives the write ends; the read ends are made
    // non-inheritable before the child starts.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
    if (!::CreatePipe(&outRead, &outWrite, &inherit, 0)) return run;
    if (!::CreatePipe(&errRead, &errWrite, &inherit, 0)) {
        ::CloseHandle(outRead), ::CloseHandle(outWrite);
        return run;
    }
    ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    PROCESS_INFORMATION process = {};
    // The command line is passed as a writable buffer, which CreateProcess requires.
    const BOOL started = ::CreateProcessA(argv[0].c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                                          environment.data(), nullptr, &startup, &process);
    ::CloseHandle(outWrite);
    ::CloseHandle(errWrite);
    if (started) {
        // stderr is drained on a second thread while this thread drains stdout, so neither full
        // pipe blocks the child.
        std::thread errReader(ReadAll, errRead, &run.err);
        ReadAll(outRead, &run.out);
        errReader.join();
        ::WaitForSingleObject(process.hProcess, INFINITE);
        DWORD exitCode = 0;
        // If the exit code cannot be read, status keeps its default.
        if (::GetExitCodeProcess(process.hProcess, &exitCode)) run.status = static_cast<int>(exitCode);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    } else {
        run.err = "cannot start " + argv[0] + ": error " + std::to_string(::GetLastError());
    }
    ::CloseHandle(outRead);
    ::CloseHandle(errRead);
    return run;
}

}  // namespace corvane::test
