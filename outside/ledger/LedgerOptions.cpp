#include "LedgerOptions.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace ledger {
namespace {

// The seller of the sample ledger.
constexpr const char* kSampleBankAccount = "中国工商银行北京海淀支行 0200004509012345678";
constexpr const char* kSampleAddressPhone = "北京市海淀区中关村南大街5号 010-68512345";

const char* const kUsage =
    "usage: corvane-ledger [OPTIONS] COMMAND [ID...]\n"
    "\n"
    "The sales ledger: keeps sales invoices and issues and voids them on the tax\n"
    "card through the invoice bridge (K470Corvane.clsCorvane) and the tax-card\n"
    "simulator (TaxCardX.TaxCard), both found through the registry\n"
    "($CORVANE_REGISTRY; register them, and the ADO layer, with corvane-regsvr).\n"
    "\n"
    "Commands:\n"
    "  init       create the ledger tables and, in an empty ledger, the sample\n"
    "             customers and invoices\n"
    "  list       show the invoices and their state\n"
    "  issue ID.. issue the invoices on the tax card (SaveBill)\n"
    "  void ID..  mark the invoices voided in the ledger, then void them on the\n"
    "             tax card (InvalidBill)\n"
    "  pending    show the invoices the tax card issued whose number is not yet\n"
    "             in the ledger (the next issue of each writes it back)\n"
    "  forget ID.. remove such a record once the invoice is settled by hand\n"
    "\n"
    "Options:\n"
    "  --ledger CONN       an ADO connection string (Provider=SQLite;Data Source=FILE\n"
    "                      or Provider=PostgreSQL;KEYWORDS) or the path of a SQLite\n"
    "                      file; default $CORVANE_LEDGER, else\n"
    "                      $XDG_DATA_HOME/corvane/ledger.db or ~/.local/share/corvane/ledger.db\n"
    "  --taxcard-db PATH   the simulator's tax-card database (default: its own)\n"
    "  --bank TEXT         the seller's bank and account (default: the sample\n"
    "                      seller's)\n"
    "  --address TEXT      the seller's address and telephone (default: the\n"
    "                      sample seller's)\n"
    "  --tax-inclusive     send the lines with tax-inclusive prices (bSalePrice)\n"
    "  --voider NAME       who voids, written into the ledger (default: corvane-ledger)\n"
    "  --help              this text\n"
    "\n"
    "Each call prints its answer (True or False) and the bridge's message; when\n"
    "the tax card refused, a second line gives the card's own reason.\n"
    "Exit status: 0 when every call answered True, 1 when one did not, 2 for a\n"
    "usage error or seller texts that SetDWInfor refuses (nothing is issued), 3\n"
    "when the ledger or a component cannot be reached (a lost ledger stops the run).\n";

std::string DefaultLedger() {
    if (const char* named = std::getenv("CORVANE_LEDGER"); named != nullptr && *named != '\0') return named;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0')
        return std::string(data) + "/corvane/ledger.db";
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return std::string(home) + "/.local/share/corvane/ledger.db";
    return "ledger.db";
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char a = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
        if (a != prefix[i]) return false;
    }
    return true;
}

std::nullopt_t UsageError(const std::string& message) {
    std::fprintf(stderr, "corvane-ledger: %s\nTry 'corvane-ledger --help'.\n", message.c_str());
    return std::nullopt;
}

bool ParseId(const std::string& text, long* id) {
    int value = 0;  // SBVID is a 32-bit signed id
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(text.data(), end, value);
    *id = value;
    return ec == std::errc() && stop == end && !text.empty();
}

}  // namespace

std::string LedgerConnectionString(const std::string& ledger) {
    if (StartsWithIgnoringCase(ledger, "provider=")) return ledger;
    // The path made absolute, so that the ledger is named alike from every
    // directory (the bridge keys its records of pending issues by the
    // connection string), between double quotes, each quote inside doubled, so
    // that a ';' in it cannot end the value.
    std::error_code failed;
    std::string path = std::filesystem::absolute(ledger, failed).lexically_normal().string();
    if (failed) path = ledger;
    std::string quoted = "\"";
    for (char c : path) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    return "Provider=SQLite;Data Source=" + quoted + "\"";
}

bool IsPostgres(const std::string& connection) {
    return StartsWithIgnoringCase(connection, "provider=postgresql");
}

std::string SqliteFile(const std::string& connection) {
    constexpr std::string_view kPrefix = "provider=sqlite;data source=\"";
    if (!StartsWithIgnoringCase(connection, kPrefix) || connection.back() != '"') return {};
    std::string path;
    for (std::size_t i = kPrefix.size(); i + 1 < connection.size(); ++i) {
        path += connection[i];
        if (connection[i] == '"') ++i;  // a doubled quote
    }
    return path;
}

std::optional<LedgerOptions> ParseOptions(int argc, char** argv, bool* helped) {
    *helped = false;
    LedgerOptions options;
    options.bankAccount = kSampleBankAccount;
    options.addressPhone = kSampleAddressPhone;
    options.voider = "corvane-ledger";
    std::string ledger = DefaultLedger();
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            *helped = true;
            return std::nullopt;
        }
        if (arg == "--tax-inclusive") {
            options.taxInclusive = true;
            continue;
        }
        std::string* target = arg == "--ledger"       ? &ledger
                              : arg == "--taxcard-db" ? &options.taxCardDatabase
                              : arg == "--bank"       ? &options.bankAccount
                              : arg == "--address"    ? &options.addressPhone
                              : arg == "--voider"     ? &options.voider
                                                      : nullptr;
        if (target != nullptr) {
            if (i + 1 == argc) return UsageError(arg + " needs a value");
            *target = argv[++i];
            continue;
        }
        if (arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9'))
            return UsageError("unknown option: " + arg);
        words.push_back(arg);
    }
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
    else if (command == "forget")
        options.command = Command::kForget;
    else
        return UsageError("unknown command: " + command);

    const bool takesIds = options.command == Command::kIssue || options.command == Command::kVoid ||
                          options.command == Command::kForget;
    if (takesIds && words.size() == 1) return UsageError(command + " needs at least one invoice ID");
    if (!takesIds && words.size() > 1) return UsageError(command + " takes no ID");
    for (std::size_t i = 1; i < words.size(); ++i) {
        long id = 0;
        if (!ParseId(words[i], &id)) return UsageError("not an invoice ID (a 32-bit integer): " + words[i]);
        options.ids.push_back(id);
    }
    if (options.voider.empty()) return UsageError("--voider needs a name");
    options.connection = LedgerConnectionString(ledger);
    return options;
}

}  // namespace ledger
