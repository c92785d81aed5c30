// The command-line convention every corvane program follows: long options as
// --name VALUE or --name=VALUE, abbreviated to any beginning that names one
// option only; a few with a one-letter form, which may be bundled (-uh) and
// take a value in the same word (-m202403) or the next; options and operands
// in any order, "--" ending the options, --help and --version, usage errors
// named after the program on stderr, and one table of exit statuses.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::cli {

// The exit statuses of every corvane program.
enum ExitStatus : int {
    kExitSuccess = 0,      // done: every call answered True, the export answered 1
    kExitRefused = 1,      // done, but the answer was no, or the work could not be completed
    kExitUsage = 2,        // the command line is wrong
    kExitUnreachable = 3,  // something needed cannot be reached: COM, a ledger, a module
    kExitNoEntry = 4,      // a module was loaded but lacks the entry point or export asked for
};

struct Option {
    std::string_view name;       // the long name, without "--"
    char letter = '\0';          // the one-letter form, or '\0'
    std::string_view valueName;  // empty when the option takes no value
    std::string_view description;
};

// What a program says about itself in --help and in its manual page.
struct Program {
    std::string_view name;         // "corvane-ledger"
    std::string_view synopsis;     // "[OPTIONS] COMMAND [ID...]"
    std::string_view description;  // paragraphs before the options
    std::span<const Option> options;
    std::string_view details;  // paragraphs after the options (may be empty)
};

struct ParsedOption {
    std::string name;   // the long name
    std::string value;  // empty for an option without a value
};

struct Arguments {
    std::vector<ParsedOption> options;  // in the order given
    std::vector<std::string> operands;  // everything that is not an option

    bool Has(std::string_view name) const;
    // The value of the last occurrence of the option, if given.
    std::optional<std::string> Value(std::string_view name) const;
};

// Parses argv. --help prints the help text to stdout, --version the version;
// both then answer nullopt with *status kExitSuccess. A usage error is
// reported as UsageError does and answers nullopt with *status kExitUsage.
// A word of '-' and a digit is an operand (a negative number), not an option.
std::optional<Arguments> Parse(const Program& program, int argc, char** argv, int* status);

// Prints "NAME: MESSAGE" and where to find help to stderr; answers kExitUsage.
int UsageError(const Program& program, std::string_view message);

// Prints "NAME: MESSAGE" to stderr; answers status.
int Fail(const Program& program, int status, std::string_view message);

// The status a program exits with once done: status itself, unless what it
// wrote to standard output did not all get there (a full disk, a closed
// file); then that is said on stderr and the status is kExitRefused, or
// status when that already tells of a failure.
int Finish(const Program& program, int status);

std::string HelpText(const Program& program);
std::string VersionText(const Program& program);
// The table of exit statuses, as --help shows it.
std::string_view ExitStatusText();

// A text for one line of a terminal: control characters (below 0x20 and DEL)
// shown as \n, \t, \r, \\ or \xHH, everything else (UTF-8 included) as it is.
std::string Escaped(std::string_view text);

// The columns a UTF-8 text takes on a terminal: two for a wide character
// (CJK ideographs, kana, hangul, fullwidth forms), none for a combining mark,
// one for anything else (a byte that is no UTF-8 included).
std::size_t DisplayWidth(std::string_view text);

// text followed by blanks up to width columns (DisplayWidth), or blanks then
// text when alignRight; text as it is when it is wider already.
std::string Padded(std::string_view text, std::size_t width, bool alignRight = false);

// A JSON string literal of a UTF-8 text: quoted, '"' and '\\' and the
// control characters escaped; a byte that is no UTF-8 becomes U+FFFD.
std::string JsonString(std::string_view text);

}  // namespace corvane::cli
