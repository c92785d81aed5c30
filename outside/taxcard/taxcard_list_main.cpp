// corvane-taxcard-list: exports the tax card's book as a fixed-width sales
// invoice list, the text ChangXiaoTaxFile turns into a declaration file.
//
//   corvane-taxcard-list [--database PATH] [--month YYYYMM] [--output FILE]
//
// Exit status: 0 when the list was written, 1 when the book cannot be read or
// the list cannot be written, 2 for a usage error.
#include <cstdio>
#include <cstring>
#include <string>

#include "BookLocation.h"
#include "FileReplacement.h"
#include "SalesList.h"
#include "TaxCardBook.h"

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

void PrintUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: corvane-taxcard-list [--database PATH] [--month YYYYMM] [--output FILE]\n"
                 "\n"
                 "Writes the invoices of the tax card's book as a fixed-width sales invoice list\n"
                 "(voided invoices marked \"#\"), lines ending in CR LF.\n"
                 "\n"
                 "  --database PATH  the book (default: $CORVANE_TAXCARD_DB, else\n"
                 "                   $XDG_DATA_HOME/corvane/taxcard.db or\n"
                 "                   ~/.local/share/corvane/taxcard.db)\n"
                 "  --month YYYYMM   only the invoices issued in that month (default: all)\n"
                 "  --output FILE    write the list there (default: standard output)\n");
}

int UsageError(const std::string& message) {
    std::fprintf(stderr, "corvane-taxcard-list: %s\nTry 'corvane-taxcard-list --help'.\n", message.c_str());
    return kExitUsage;
}

bool IsMonth(const std::string& text) {
    if (text.size() != 6 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const int month = std::stoi(text.substr(4));
    return month >= 1 && month <= 12;
}

}  // namespace

int main(int argc, char** argv) {
    std::string database = taxcard::DefaultBookPath();
    std::string month;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            PrintUsage(stdout);
            return kExitSuccess;
        }
        if (option != "--database" && option != "--month" && option != "--output")
            return UsageError("unknown argument: " + option);
        if (i + 1 == argc) return UsageError(option + " needs a value");
        const std::string value = argv[++i];
        if (option == "--database") database = value;
        if (option == "--month") month = value;
        if (option == "--output") output = value;
    }
    if (!month.empty() && !IsMonth(month)) return UsageError("--month takes YYYYMM, not " + month);

    std::string text;
    try {
        taxcard::TaxCardBook book = taxcard::TaxCardBook::OpenForReading(database);
        text = taxcard::SalesListText(book.Invoices(), book.CardTaxCode(), month);
    } catch (const taxcard::BookError& error) {
        std::fprintf(stderr, "corvane-taxcard-list: %s: %s\n", database.c_str(), error.what());
        return kExitFailed;
    }
    if (output.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return std::fflush(stdout) == 0 ? kExitSuccess : kExitFailed;
    }
    // The previous list stays whole until the new one is complete and on disk.
    if (!taxcard::ReplaceFileWith(output, text, "cvl")) {
        std::fprintf(stderr, "corvane-taxcard-list: cannot write %s\n", output.c_str());
        return kExitFailed;
    }
    return kExitSuccess;
}
