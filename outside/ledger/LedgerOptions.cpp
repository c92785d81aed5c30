/*
 * Works out what one run of corvane-ledger is asked to do from argv, the settings files and the
 * environment. ParseOptions first lets cli::Parse read argv, then merges the settings files, then
 * takes each value from the option, else the setting, else a built-in default. It then checks the
 * provider, the format, the command and its words. Each check that fails sets *status through
 * cli::UsageError and yields nullopt. The ledger is turned into an ADO connection string last, by
 * LedgerConnectionString, which SqliteFile can read back into the file path.
 */
#include "LedgerOptions.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string_view>

#include "CommandLine.h"
#include "SettingsFile.h"

namespace ledger {
namespace {

// The seller of the sample ledger.
constexpr const char* kSampleBankAccount = "中国工商银行北京海淀支行 0200004509012345678";
constexpr const char* kSampleAddressPhone = "北京市海淀区中关村南大街5号 010-68512345";

namespace cli = corvane::cli;

// The options cli::Parse accepts, each with its name, a '\0' short form, the metavariable and its
// help text; ParseOptions reads them back by these names through Value and Has.
constexpr cli::Option kOptions[] = {
    {"ledger", '\0', "CONN",
     "an ADO connection string (Provider=SQLite;Data Source=FILE\n"
     "or Provider=PostgreSQL;KEYWORDS) or the path of a SQLite\n"
     "file; default $CORVANE_LEDGER, else the setting\n'ledger', else $XDG_DATA_HOME/corvane/ledger.db or\n"
     "~/.local/share/corvane/ledger.db"},
    {"taxcard-db", '\0', "PATH", "the simulator's tax-card database (default: its own)"},
    {"bank", '\0', "TEXT",
     "the seller's bank and account (default: the setting\n'bank', else the sample seller's)"},
    {"address", '\0', "TEXT",
     "the seller's address and telephone (default: the\nsetting 'address', else the sample seller's)"},
    {"tax-inclusive", '\0', "", "send the lines with tax-inclusive prices (bSalePrice)"},
    {"voider", '\0', "NAME",
     "who voids, written into the ledger (default: the\nsetting 'voider', else corvane-ledger)"},
    {"format", '\0', "FORMAT", "how list shows the invoices: table (the default),\ntsv or json"},
};

// The help text and option table that cli::Parse, cli::UsageError and cli::Fail are given;
// Program() hands the same object to callers.
constexpr cli::Program kProgram{
    "corvane-ledger", "[OPTIONS] COMMAND [ID...]",
    "The sales ledger: keeps sales invoices and issues and voids them on the tax\n"
    "card through the invoice bridge (K470Corvane.clsCorvane) and the tax-card\n"
    "simulator (TaxCardX.TaxCard), both found through the registry\n"
    "($CORVANE_REGISTRY; register them, and the ADO layer, with corvane-regsvr).\n"
    "\n"
    "Commands:\n"
    "  init       create the ledger tables and, in an empty ledger, the sample\n"
    "             customers and invoices\n"
    "  list       show the invoices and their state (control characters in the\n"
    "             ledger's texts shown escaped, as \\n or \\xHH); --format=tsv\n"
    "             gives one line of tab-separated fields per invoice under a line\n"
    "             of names, --format=json one array of objects, for scripts\n"
    "  issue ID.. issue the invoices on the tax card (SaveBill)\n"
    "  void ID..  mark the invoices voided in the ledger, then void them on the\n"
    "             tax card (InvalidBill)\n"
    "  pending    show the invoices that may be on the tax card while the\n"
    "             ledger does not hold their number: 'issued' ones (the next\n"
    "             issue writes the card's number back) and 'unknown' ones (the\n"
    "             card was asked and its answer was lost: look on the card)\n"
    "  settle ID NUMBER TYPECODE\n"
    "             the card holds the invoice: write its number and type code\n"
    "             into the ledger and remove the record\n"
    "  forget ID.. the card does not hold the invoice: remove the record, so\n"
    "             that the next issue asks the card again\n",
    kOptions,
    "Each call prints its answer (True or False) and the bridge's message; when\n"
    "the tax card refused, a second line gives the card's own reason. An ID is a\n"
    "32-bit integer; list shows a row whose id is outside that range as unusable\n"
    "and exits 1. Seller texts that SetDWInfor refuses are a usage error (2):\n"
    "nothing is issued. A lost ledger stops the run with 3.\n"
    "\n"
    "Settings: /etc/corvane/ledger.conf, then the user's own,\n"
    "$XDG_CONFIG_HOME/corvane/ledger.conf or ~/.config/corvane/ledger.conf, each\n"
    "line NAME = VALUE ('#' begins a comment line), may set ledger, bank, address\n"
    "and voider; the user's file wins over the system's, $CORVANE_LEDGER over both\n"
    "for the ledger, and an option over everything.\n"};

// The settings files, the system's first: a later one wins.
std::vector<std::string> SettingsFiles() {
    // The system file comes first because ReadSettings lets a later file overwrite an earlier
    // one's settings.
    std::vector<std::string> files{"/etc/corvane/ledger.conf"};
    // A relative XDG_CONFIG_HOME is ignored, as the XDG directories ask.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
        files.push_back(std::string(config) + "/corvane/ledger.conf");
    else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        files.push_back(std::string(home) + "/.config/corvane/ledger.conf");
    return files;
}

// The only names ReadSettings accepts; its error message lists them by hand, so a new name must be
// added there as well.
constexpr std::string_view kSettingNames[] = {"ledger", "bank", "address", "voider"};

// The settings of the files, a later file's over an earlier's; nullopt with
// *error when a file cannot be read or sets what is not a setting.
std::optional<std::map<std::string, std::string>> ReadSettings(const std::vector<std::string>& files,
                                                               std::string* error) {
    std::map<std::string, std::string> settings;
    for (const std::string& file : files) {
        const auto read = cli::ReadSettingsFile(file, error);
        // *error is left as cli::ReadSettingsFile set it.
        if (!read) return std::nullopt;
        for (const cli::Setting& setting : *read) {
            bool known = false;
            // No break: once a name matches, known stays true for the rest of the loop.
            for (std::string_view name : kSettingNames) known = known || setting.name == name;
            if (!known) {
                *error = file + ": line " + std::to_string(setting.line) + ": unknown setting '" +
                         setting.name + "' (known: ledger, bank, address, voider)";
                return std::nullopt;
            }
            // Because empty values are refused here, a setting found later is never empty, which
            // the checks in ParseOptions rely on.
            if (setting.value.empty()) {
                *error = file + ": line " + std::to_string(setting.line) + ": " + setting.name + " is empty";
                return std::nullopt;
            }
            // A name set twice, in one file or in two, keeps its last value.
            settings[setting.name] = setting.value;
        }
    }
    return settings;
}

// Tried in this order: $CORVANE_LEDGER, the 'ledger' setting, $XDG_DATA_HOME, then $HOME. The
// result is never empty.
std::string DefaultLedger(const std::map<std::string, std::string>& settings) {
    if (const char* named = std::getenv("CORVANE_LEDGER"); named != nullptr && *named != '\0') return named;
    if (auto set = settings.find("ledger"); set != settings.end()) return set->second;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0')
        return std::string(data) + "/corvane/ledger.db";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return std::string(home) + "/.local/share/corvane/ledger.db";
    // A relative name, which LedgerConnectionString later makes absolute against the current
    // directory.
    return "ledger.db";
}

// The provider a connection string beginning "Provider=" names, as written.
std::string ProviderName(const std::string& connection) {
    // Precondition: the text contains '=', as one beginning "Provider=" does. For "Provider=
    // SQLite ;Data Source=x", start is 9 and the ';' is at 17, so the text taken is " SQLite ",
    // which trims to "SQLite".
    const std::size_t start = connection.find('=') + 1;
    const std::size_t end = connection.find(';', start);
    // With no ';' the count is npos, so the rest of the string is taken.
    std::string name = connection.substr(start, end == std::string::npos ? end : end - start);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.erase(0, 1);
    return name;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // Only the text is lowered, and only ASCII A to Z, so every prefix must be written in
        // lower case.
        const char a = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
        if (a != prefix[i]) return false;
    }
    return true;
}

bool ParseId(const std::string& text, long* id) {
    int value = 0;  // SBVID is a 32-bit signed id
    const char* end = text.data() + text.size();
    // Parsing into int makes a value outside the 32-bit range, such as 2147483648, fail with
    // result_out_of_range. A leading '+' or blank fails as well.
    auto [stop, ec] = std::from_chars(text.data(), end, value);
    *id = value;
    // stop == end rejects trailing text such as "12x". *id has been written even when the answer
    // is false.
    return ec == std::errc() && stop == end && !text.empty();
}

// The card's invoice number as the ledger stores it: one to eight digits,
// filled on the left with "0" to eight; empty when it is none.
std::string SettledNumber(const std::string& text) {
    // For example, "123" becomes "00000123", while "", "123456789" and "12a" become empty, which
    // ParseOptions treats as a refusal.
    if (text.empty() || text.size() > 8) return {};
    for (char c : text)
        if (c < '0' || c > '9') return {};
    return std::string(8 - text.size(), '0') + text;
}

// A type code as the card prints it: one to ten ASCII letters or digits.
bool IsTypeCode(const std::string& text) {
    // Only ASCII letters and digits are accepted, so a code holding any other byte is refused.
    if (text.empty() || text.size() > 10) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

}  // namespace

const cli::Program& Program() { return kProgram; }

std::string LedgerConnectionString(const std::string& ledger) {
    // Any connection string is returned unchanged; ParseOptions has already refused providers
    // other than SQLite and PostgreSQL.
    if (StartsWithIgnoringCase(ledger, "provider=")) return ledger;
    // The path made absolute, so that the ledger is named alike from every
    // directory, between double quotes, each quote inside doubled, so that a
    // ';' in it cannot end the value.
    std::error_code failed;
    // The error_code overload reports a failure instead of throwing. lexically_normal folds steps
    // such as "a/../b" into "b".
    std::string path = std::filesystem::absolute(ledger, failed).lexically_normal().string();
    // When the path cannot be made absolute, the text as given is used.
    if (failed) path = ledger;
    // For /tmp/a"b the result is Provider=SQLite;Data Source="/tmp/a""b", which SqliteFile reads
    // back.
    std::string quoted = "\"";
    for (char c : path) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    return "Provider=SQLite;Data Source=" + quoted + "\"";
}

bool IsPostgres(const std::string& connection) {
    // This tests only a case-ignored prefix of the whole string, with no blanks after "provider=".
    return StartsWithIgnoringCase(connection, "provider=postgresql");
}

std::string SqliteFile(const std::string& connection) {
    constexpr std::string_view kPrefix = "provider=sqlite;data source=\"";
    // The prefix test runs first, so back() is never called on an empty string. Only the quoted
    // form built by LedgerConnectionString is recognised; any other SQLite string yields empty.
    if (!StartsWithIgnoringCase(connection, kPrefix) || connection.back() != '"') return {};
    std::string path;
    // i + 1 < size stops before the closing quote.
    for (std::size_t i = kPrefix.size(); i + 1 < connection.size(); ++i) {
        path += connection[i];
        // Of a doubled quote only one is kept: "/a""b" yields /a"b.
        if (connection[i] == '"') ++i;  // a doubled quote
    }
    return path;
}

std::optional<LedgerOptions> ParseOptions(int argc, char** argv, int* status) {
    // On nullopt, cli::Parse has already set *status, for --help, --version or an error.
    const auto arguments = cli::Parse(kProgram, argc, argv, status);
    if (!arguments) return std::nullopt;
    // std::nullopt converts to the optional<LedgerOptions> result at each return UsageError(...).
    const auto UsageError = [status](const std::string& message) {
        *status = cli::UsageError(kProgram, message);
        return std::nullopt;
    };
    std::string settingsError;
    const auto settings = ReadSettings(SettingsFiles(), &settingsError);
    if (!settings) {
        *status = cli::Fail(kProgram, cli::kExitUsage, settingsError);
        return std::nullopt;
    }
    const auto Setting = [&](const char* name, const char* otherwise) {
        const auto set = settings->find(name);
        return set != settings->end() ? set->second : std::string(otherwise);
    };
    LedgerOptions options;
    // Precedence is option, then setting, then default. The default argument is evaluated even
    // when the option is given.
    options.bankAccount = arguments->Value("bank").value_or(Setting("bank", kSampleBankAccount));
    options.addressPhone = arguments->Value("address").value_or(Setting("address", kSampleAddressPhone));
    options.voider = arguments->Value("voider").value_or(Setting("voider", "corvane-ledger"));
    // Empty lets the tax card use its own database.
    options.taxCardDatabase = arguments->Value("taxcard-db").value_or("");
    options.taxInclusive = arguments->Has("tax-inclusive");
    // DefaultLedger is evaluated even when --ledger is given. It never returns empty, so only an
    // explicit empty --ledger reaches the next check.
    const std::string ledger = arguments->Value("ledger").value_or(DefaultLedger(*settings));
    if (ledger.empty()) return UsageError("--ledger needs a ledger: a connection string or a file");
    if (StartsWithIgnoringCase(ledger, "provider=")) {
        const std::string provider = ProviderName(ledger);
        const auto Is = [&](std::string_view name) {
            // Equal size plus a case-ignored prefix is a case-ignored equality: "SQLite" matches
            // "sqlite", while "sqlite3" fails on size.
            return provider.size() == name.size() && StartsWithIgnoringCase(provider, name);
        };
        if (!Is("sqlite") && !Is("postgresql"))
            return UsageError("--ledger: unknown provider \"" + provider + "\" (known: SQLite, PostgreSQL)");
    }
    // Read for every command; a bad value is reported before the list-only check further down.
    const std::string format = arguments->Value("format").value_or("table");
    if (format == "table")
        options.format = ListFormat::kTable;
    else if (format == "tsv")
        options.format = ListFormat::kTsv;
    else if (format == "json")
        options.format = ListFormat::kJson;
    else
        return UsageError("--format takes table, tsv or json, not " + format);
    const std::vector<std::string>& words = arguments->operands;
    if (words.empty()) return UsageError("missing COMMAND");
    const std::string& command = words[0];
    if (command == "init")
        options.command = Command::kInit;
    else if (command == "list")
        options.command = Command::kList;
    else if (command == "issue")
        options.command = Command::kIssue;
    else if (command == "void")
        options.command = Command::kVoid;
    else if (command == "pending")
        options.command = Command::kPending;
    else if (command == "settle")
        options.command = Command::kSettle;
    else if (command == "forget")
        options.command = Command::kForget;
    else
        return UsageError("unknown command: " + command);

    const bool takesIds = options.command == Command::kIssue || options.command == Command::kVoid ||
                          options.command == Command::kForget;
    // By default every word after the command is an ID; settle narrows this to words[1].
    std::size_t idWords = words.size();
    if (options.command == Command::kSettle) {
        // Exactly four words are needed: settle ID NUMBER TYPECODE.
        if (words.size() != 4) return UsageError("settle needs ID NUMBER TYPECODE");
        options.settleNumber = SettledNumber(words[2]);
        if (options.settleNumber.empty())
            return UsageError("not a tax-card invoice number (one to eight digits): " + words[2]);
        if (!IsTypeCode(words[3]))
            return UsageError("not a tax-card invoice type code (one to ten letters or digits): " + words[3]);
        options.settleTypeCode = words[3];
        // Only words[1] is parsed as an ID, so ids holds exactly one entry for settle.
        idWords = 2;
    } else if (takesIds && words.size() == 1) {
        return UsageError(command + " needs at least one invoice ID");
    } else if (!takesIds && words.size() > 1) {
        return UsageError(command + " takes no ID");
    }
    for (std::size_t i = 1; i < idWords; ++i) {
        long id = 0;
        if (!ParseId(words[i], &id)) return UsageError("not an invoice ID (a 32-bit integer): " + words[i]);
        options.ids.push_back(id);
    }
    // Settings cannot be empty, so this fires only for an explicit empty --voider, whatever the
    // command.
    if (options.voider.empty()) return UsageError("--voider needs a name");
    if (arguments->Has("format") && options.command != Command::kList)
        return UsageError("--format is for list only");
    // Built last, after every check has passed.
    options.connection = LedgerConnectionString(ledger);
    return options;
}

}  // namespace ledger
