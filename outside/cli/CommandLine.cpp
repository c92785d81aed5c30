#include "CommandLine.h"

#include <cstdio>

#ifndef CORVANE_VERSION
#error "CORVANE_VERSION must name the project's version"
#endif

namespace corvane::cli {
namespace {

constexpr Option kHelp{"help", 'h', "", "show this text and exit"};
constexpr Option kVersion{"version", '\0', "", "show the version and exit"};

constexpr std::string_view kExitStatusText =
    "Exit status (the same for every corvane program):\n"
    "  0  done: every call answered True, the export answered 1, the server was\n"
    "     registered, the list was written\n"
    "  1  done, but the answer was no (a call answered False, the export answered 0,\n"
    "     the server's entry point failed), or the work could not be completed\n"
    "  2  usage error: the command line is wrong\n"
    "  3  something needed cannot be reached: COM, the ledger or a registered\n"
    "     component, a module that cannot be loaded\n"
    "  4  a module was loaded but lacks the entry point or export asked for\n";

const Option* FindLong(const Program& program, std::string_view name) {
    if (name == kHelp.name) return &kHelp;
    if (name == kVersion.name) return &kVersion;
    for (const Option& option : program.options) {
        if (option.name == name) return &option;
    }
    return nullptr;
}

const Option* FindLetter(const Program& program, char letter) {
    if (letter == kHelp.letter) return &kHelp;
    for (const Option& option : program.options) {
        if (option.letter != '\0' && option.letter == letter) return &option;
    }
    return nullptr;
}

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
    return kExitUsage;
}

int Fail(const Program& program, int status, std::string_view message) {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(program.name.size()), program.name.data(),
                 static_cast<int>(message.size()), message.data());
    return status;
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
        "An option's value may follow it as the next word or after '='; \"--\" ends the\n"
        "options.\n\n";
    if (!program.details.empty()) {
        text += program.details;
        text += '\n';
    }
    text += kExitStatusText;
    return text;
}

std::string VersionText(const Program& program) {
    return std::string(program.name) + " (Corvane) " CORVANE_VERSION "\n";
}

std::optional<Arguments> Parse(const Program& program, int argc, char** argv, int* status) {
    *status = kExitSuccess;
    Arguments arguments;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (optionsEnded || word.size() < 2 || word[0] != '-' || IsNegativeNumber(word)) {
            arguments.operands.emplace_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        const Option* option = nullptr;
        std::optional<std::string_view> attached;  // a value given in the same word
        std::string shown(word);
        if (word[1] == '-') {
            const std::size_t equals = word.find('=');
            const std::string_view name =
                word.substr(2, equals == std::string_view::npos ? equals : equals - 2);
            if (equals != std::string_view::npos) {
                attached = word.substr(equals + 1);
                shown = "--" + std::string(name);
            }
            option = FindLong(program, name);
        } else {
            option = FindLetter(program, word[1]);
            shown = word.substr(0, 2);
            if (word.size() > 2) attached = word.substr(2);
        }
        if (option == nullptr) {
            *status = UsageError(program, "unknown option: " + shown);
            return std::nullopt;
        }
        ParsedOption parsed{std::string(option->name), {}};
        if (option->valueName.empty()) {
            if (attached) {
                *status = UsageError(program, shown + " takes no value");
                return std::nullopt;
            }
        } else if (attached) {
            parsed.value = *attached;
        } else if (i + 1 < argc) {
            parsed.value = argv[++i];
        } else {
            *status = UsageError(program, shown + " needs a value (" + std::string(option->valueName) + ")");
            return std::nullopt;
        }
        if (option == &kHelp) {
            std::fputs(HelpText(program).c_str(), stdout);
            return std::nullopt;
        }
        if (option == &kVersion) {
            std::fputs(VersionText(program).c_str(), stdout);
            return std::nullopt;
        }
        arguments.options.push_back(std::move(parsed));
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

}  // namespace corvane::cli
