/*
 * Reads a program's command line against its option table, adds help and version to that table,
 * and prints usage errors, failures and help. Parse walks argv word by word. It splits each word
 * into operands and options, resolves names with FindLong or FindLetter, and lets TakeOption
 * attach values or print help or version. Has and Value then read the collected options. Finish
 * flushes standard output at the end of a run and turns a failed write into an exit status.
 * Escaped, DisplayWidth, Padded and JsonString prepare arbitrary bytes for a terminal or for JSON.
 */
#include "CommandLine.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#ifndef CORVANE_VERSION
#error "CORVANE_VERSION must name the project's version"
#endif

namespace corvane::cli {
namespace {

// Help owns the letter 'h' ahead of program options, because FindLetter checks it first; version
// has no letter.
constexpr Option kHelp{"help", 'h', "", "show this text and exit"};
constexpr Option kVersion{"version", '\0', "", "show the version and exit"};

// Every help text ends with this exit status table.
constexpr std::string_view kExitStatusText =
    "Exit status (the same for every corvane program):\n"
    "  0  done: every call answered True, the export answered 1, the server was\n"
    "     registered, the list was written\n"
    "  1  done, but the answer was no (a call answered False, the export answered 0,\n"
    "     the server's entry point failed), or the work could not be completed\n"
    "     (a file or standard output that could not be written, for one)\n"
    "  2  usage error: the command line is wrong\n"
    "  3  something needed cannot be reached: COM, the ledger or a registered\n"
    "     component, a module that cannot be loaded\n"
    "  4  a module was loaded but lacks the entry point or export asked for\n";

// The option a long name names: the one spelled so, else the only one it
// begins (an abbreviation, as getopt_long takes them). An abbreviation that
// begins several names is ambiguous: nullptr, with *candidates listing them.
const Option* FindLong(const Program& program, std::string_view name, std::string* candidates) {
    // An exact name wins before any abbreviation is tried. With options "list" and "listall",
    // "--list" picks list, while "--li" is ambiguous and lists "--list, --listall".
    std::vector<const Option*> all{&kHelp, &kVersion};
    for (const Option& option : program.options) all.push_back(&option);
    for (const Option* option : all) {
        if (option->name == name) return option;
    }
    const Option* found = nullptr;
    int matches = 0;
    for (const Option* option : all) {
        // An empty name, as in "--=x", matches nothing, so it is reported as unknown.
        if (name.empty() || !option->name.starts_with(name)) continue;
        found = option;
        ++matches;
        *candidates += (matches == 1 ? "--" : ", --") + std::string(option->name);
    }
    // With no match, candidates stays empty, which Parse uses to tell "unknown" from "ambiguous".
    return matches == 1 ? found : nullptr;
}

const Option* FindLetter(const Program& program, char letter) {
    if (letter == kHelp.letter) return &kHelp;
    for (const Option& option : program.options) {
        if (option.letter != '\0' && option.letter == letter) return &option;
    }
    return nullptr;
}

// A word such as "-5" is taken as an operand, not as the option '5'.
bool IsNegativeNumber(std::string_view word) {
    return word.size() >= 2 && word[0] == '-' && word[1] >= '0' && word[1] <= '9';
}

void AppendOption(std::string& text, const Option& option) {
    std::string left = "  ";
    left += option.letter != '\0' ? std::string{'-', option.letter, ','} + " " : std::string("    ");
    left += "--";
    left += option.name;
    if (!option.valueName.empty()) {
        left += '=';
        left += option.valueName;
    }
    constexpr std::size_t kColumn = 28;
    text += left;
    // "  -o, --output=FILE" is 19 characters, so it is padded to column 28. A left part of 27
    // characters or more would leave fewer than two blanks, so the description starts on the next
    // line instead.
    if (left.size() + 2 > kColumn) {
        text += '\n';
        text.append(kColumn, ' ');
    } else {
        text.append(kColumn - left.size(), ' ');
    }
    // Continuation lines of a description line up under its start.
    for (char c : option.description) {
        text += c;
        if (c == '\n') text.append(kColumn, ' ');
    }
    text += '\n';
}

}  // namespace

bool Arguments::Has(std::string_view name) const {
    for (const ParsedOption& option : options) {
        if (option.name == name) return true;
    }
    return false;
}

// When an option is given more than once, the last value wins; nullopt means the option was never
// given.
std::optional<std::string> Arguments::Value(std::string_view name) const {
    std::optional<std::string> value;
    for (const ParsedOption& option : options) {
        if (option.name == name) value = option.value;
    }
    return value;
}

int UsageError(const Program& program, std::string_view message) {
    const std::string name(program.name);
    std::fprintf(stderr, "%s: %.*s\nTry '%s --help'.\n", name.c_str(), static_cast<int>(message.size()),
                 message.data(), name.c_str());
    // Returns the usage status so a caller can return this call directly.
    return kExitUsage;
}

int Fail(const Program& program, int status, std::string_view message) {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(program.name.size()), program.name.data(),
                 static_cast<int>(message.size()), message.data());
    return status;
}

int Finish(const Program& program, int status) {
    // A write that failed earlier left its reason in errno (unless a later
    // call changed it); a flush that fails says its own.
    const int earlier = errno;
    const bool flushed = std::fflush(stdout) == 0;
    // A successful flush with the error flag still set means an earlier write failed, so the saved
    // errno is reported.
    if (flushed && std::ferror(stdout) == 0) return status;
    const int error = flushed ? earlier : errno;
    Fail(program, status,
         std::string("cannot write to standard output: ") +
             (error != 0 ? std::strerror(error) : "a write failed"));
    // A run that would have succeeded ends with kExitRefused instead, and any other status is
    // kept.
    return status == kExitSuccess ? kExitRefused : status;
}

std::string_view ExitStatusText() { return kExitStatusText; }

std::string HelpText(const Program& program) {
    std::string text = "usage: ";
    text += program.name;
    text += ' ';
    text += program.synopsis;
    text += "\n\n";
    text += program.description;
    text += "\nOptions:\n";
    for (const Option& option : program.options) AppendOption(text, option);
    AppendOption(text, kHelp);
    AppendOption(text, kVersion);
    text +=
        "An option's value may follow it as the next word or after '='; a long option\n"
        "may be shortened to any beginning no other option shares, and one-letter\n"
        "options may be bundled (-uh); \"--\" ends the options.\n\n";
    if (!program.details.empty()) {
        text += program.details;
        text += '\n';
    }
    text += kExitStatusText;
    return text;
}

std::string VersionText(const Program& program) {
    // The version string is joined to the text at compile time, which is why the build stops
    // earlier when CORVANE_VERSION is not defined.
    return std::string(program.name) + " (Corvane) " CORVANE_VERSION "\n";
}

namespace {

// What one option word does to the parse.
enum class Step { kNext, kDone, kError };

// Takes the option `option` as written `shown`, with `attached` a value given
// in the same word; a value not attached is the next word.
Step TakeOption(const Program& program, const Option& option, const std::string& shown,
                std::optional<std::string_view> attached, int argc, char** argv, int* i, Arguments* arguments,
                int* status) {
    ParsedOption parsed{std::string(option.name), {}};
    // The value check runs before help and version are handled, so "--help=x" is a usage error,
    // not help.
    if (option.valueName.empty()) {
        if (attached) {
            *status = UsageError(program, shown + " takes no value");
            return Step::kError;
        }
    } else if (attached) {
        parsed.value = *attached;
    } else if (*i + 1 < argc) {
        // The next word is taken as it is, even when it starts with '-': "--output -x" gives the
        // value "-x".
        parsed.value = argv[++*i];
    } else {
        *status = UsageError(program, shown + " needs a value (" + std::string(option.valueName) + ")");
        return Step::kError;
    }
    // Help and version are printed and never recorded; kDone ends the parse with the status still
    // at success.
    if (&option == &kHelp) {
        std::fputs(HelpText(program).c_str(), stdout);
        return Step::kDone;
    }
    if (&option == &kVersion) {
        std::fputs(VersionText(program).c_str(), stdout);
        return Step::kDone;
    }
    arguments->options.push_back(std::move(parsed));
    return Step::kNext;
}

}  // namespace

std::optional<Arguments> Parse(const Program& program, int argc, char** argv, int* status) {
    *status = kExitSuccess;
    Arguments arguments;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        // A lone "-", any word after "--", and negative numbers are operands.
        if (optionsEnded || word.size() < 2 || word[0] != '-' || IsNegativeNumber(word)) {
            arguments.operands.emplace_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        Step step = Step::kNext;
        if (word[1] == '-') {
            // The word splits at its first '=': "--out=a=b" gives the name "out" and the value
            // "a=b".
            const std::size_t equals = word.find('=');
            const std::string_view name =
                word.substr(2, equals == std::string_view::npos ? equals : equals - 2);
            std::optional<std::string_view> attached;
            if (equals != std::string_view::npos) attached = word.substr(equals + 1);
            const std::string shown = "--" + std::string(name);
            std::string candidates;
            const Option* option = FindLong(program, name, &candidates);
            if (option == nullptr) {
                *status = UsageError(program, candidates.empty()
                                                  ? "unknown option: " + shown
                                                  : "ambiguous option: " + shown + " (" + candidates + ")");
                return std::nullopt;
            }
            step = TakeOption(program, *option, shown, attached, argc, argv, &i, &arguments, status);
        } else {
            // Letters bundled in one word (-uh): each one an option until one
            // that takes a value, which takes the rest of the word, if any.
            for (std::size_t at = 1; at < word.size() && step == Step::kNext; ++at) {
                const Option* option = FindLetter(program, word[at]);
                const std::string shown{'-', word[at]};
                if (option == nullptr) {
                    *status = UsageError(program, "unknown option: " + shown);
                    return std::nullopt;
                }
                std::optional<std::string_view> attached;
                if (!option->valueName.empty() && at + 1 < word.size()) attached = word.substr(at + 1);
                step = TakeOption(program, *option, shown, attached, argc, argv, &i, &arguments, status);
                // The rest of the word has been used as the value, so no further letters are read.
                if (attached) break;
            }
        }
        // Both kDone and kError stop the parse, with status telling them apart.
        if (step != Step::kNext) return std::nullopt;
    }
    return arguments;
}

std::string Escaped(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        // The C1 controls U+0080 to U+009F, which some terminals obey as the
        // 7-bit escape sequences, in UTF-8: C2 80 to C2 9F.
        if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F &&
            static_cast<unsigned char>(text[i + 1]) >= 0x80) {
            const auto next = static_cast<unsigned char>(text[++i]);
            shown += "\\u00";
            shown += kHex[next >> 4];
            shown += kHex[next & 0xF];
            continue;
        }
        switch (c) {
            case '\\':
                shown += "\\\\";
                break;
            case '\n':
                shown += "\\n";
                break;
            case '\r':
                shown += "\\r";
                break;
            case '\t':
                shown += "\\t";
                break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    shown += "\\x";
                    shown += kHex[byte >> 4];
                    shown += kHex[byte & 0xF];
                } else {
                    shown += c;
                }
        }
    }
    return shown;
}

namespace {

// The code point of the UTF-8 sequence at text[*at], moving *at past it; -1
// (and one byte on) for a byte that begins no well-formed sequence.
long NextCodePoint(std::string_view text, std::size_t* at) {
    // The least value rejects overlong forms, and surrogates and values above 10FFFF are refused.
    // Example: E2 82 AC builds 0x2, then 0x82, then 0x20AC, which is at least 0x800 and is
    // returned with *at moved on by 3.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(*at);
    std::size_t length = 0;
    long point = 0;
    long least = 0;
    if (lead < 0x80) {
        ++*at;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, point = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, point = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, point = lead & 0x07, least = 0x10000;
    } else {
        // Leads C0, C1 and F5 to FF, and stray continuation bytes, advance one byte so the next
        // byte is examined on its own.
        ++*at;
        return -1;
    }
    // A sequence cut short by the end of the text is malformed too.
    if (*at + length > text.size()) {
        ++*at;
        return -1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(*at + i) & 0xC0) != 0x80) {
            ++*at;
            return -1;
        }
        point = (point << 6) | (byte(*at + i) & 0x3F);
    }
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
        ++*at;
        return -1;
    }
    *at += length;
    return point;
}

// An invalid byte (-1) falls in no range here or in IsZeroWidth, so DisplayWidth counts it as one
// column.
bool IsWide(long c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
           (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

bool IsZeroWidth(long c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x200B && c <= 0x200F) || (c >= 0xFE00 && c <= 0xFE0F) ||
           (c >= 0x20D0 && c <= 0x20FF);
}

}  // namespace

std::size_t DisplayWidth(std::string_view text) {
    std::size_t width = 0;
    for (std::size_t at = 0; at < text.size();) {
        const long c = NextCodePoint(text, &at);
        // "a", U+4E2D and U+0301 give 1 + 2 + 0 = 3 columns.
        width += IsWide(c) ? 2 : IsZeroWidth(c) ? 0 : 1;
    }
    return width;
}

std::string Padded(std::string_view text, std::size_t width, bool alignRight) {
    const std::size_t shown = DisplayWidth(text);
    // A text already wider than width gets no blanks and is never cut.
    const std::string blanks(shown < width ? width - shown : 0, ' ');
    return alignRight ? blanks + std::string(text) : std::string(text) + blanks;
}

std::string JsonString(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string json = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        const long c = NextCodePoint(text, &at);
        // Malformed bytes become U+FFFD, so the output is well-formed UTF-8 even when the input is
        // not.
        if (c < 0) {
            json += "\xEF\xBF\xBD";  // U+FFFD
        } else if (c == '"' || c == '\\') {
            json += '\\';
            json += static_cast<char>(c);
        } else if (c == '\n') {
            json += "\\n";
        } else if (c == '\t') {
            json += "\\t";
        } else if (c == '\r') {
            json += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            json += "\\u00";
            json += kHex[c >> 4];
            json += kHex[c & 0xF];
        } else {
            // Any other character is copied as its original bytes, so non-ASCII characters are not
            // escaped.
            json.append(text.substr(start, at - start));
        }
    }
    return json + "\"";
}

}  // namespace corvane::cli
