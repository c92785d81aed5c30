// corvane-taxcard-list: exports the tax card's book as a fixed-width sales
// invoice list, the text ChangXiaoTaxFile turns into a declaration file.
//
//   corvane-taxcard-list [--database PATH] [--month YYYYMM] [--output FILE|-]
//
// Exit status: the table of every corvane program (CommandLine.h): 0 when the
// list was written, 1 when the book cannot be read or the list cannot be
// written, 2 for a usage error.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "CommandLine.h"

#include "BookLocation.h"
#include "FileReplacement.h"
#include "SalesList.h"
#include "TaxCardBook.h"

namespace {

namespace cli = corvane::cli;

constexpr int kExitSuccess = cli::kExitSuccess;
constexpr int kExitFailed = cli::kExitRefused;

constexpr cli::Option kOptions[] = {
    {"database", '\0', "PATH",
     "the book (default: $CORVANE_TAXCARD_DB, else\n$XDG_DATA_HOME/corvane/taxcard.db or\n"
     "~/.local/share/corvane/taxcard.db)"},
    {"month", '\0', "YYYYMM", "only the invoices issued in that month (default: all)"},
    {"output", 'o', "FILE", "write the list there; - or no --output: standard\noutput"},
};

constexpr cli::Program kProgram{
    "corvane-taxcard-list",
    "[OPTIONS]",
    "Writes the invoices of the tax card's book as a fixed-width sales invoice list\n"
    "(voided invoices marked \"#\"), lines ending in CR LF.\n",
    kOptions,
    {}};

bool IsMonth(const std::string& text) {
    if (text.size() != 6 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const int month = std::stoi(text.substr(4));
    return month >= 1 && month <= 12;
}

}  // namespace

int main(int argc, char** argv) {
    int status = kExitSuccess;
    const auto arguments = cli::Parse(kProgram, argc, argv, &status);
    if (!arguments) return cli::Finish(kProgram, status);
    if (!arguments->operands.empty())
        return cli::UsageError(kProgram, "unexpected argument: " + arguments->operands[0]);
    const std::string database = arguments->Value("database").value_or(taxcard::DefaultBookPath());
    const std::string month = arguments->Value("month").value_or("");
    const std::string output = arguments->Value("output").value_or("");
    if (arguments->Has("month") && !IsMonth(month))
        return cli::UsageError(kProgram, "--month takes YYYYMM, not " + month);

    std::string text;
    try {
        taxcard::TaxCardBook book = taxcard::TaxCardBook::OpenForReading(database);
        text = taxcard::SalesListText(book.Invoices(), book.CardTaxCode(), month);
    } catch (const taxcard::BookError& error) {
        std::fprintf(stderr, "corvane-taxcard-list: %s: %s\n", database.c_str(), error.what());
        return kExitFailed;
    }
    if (arguments->Has("output") && output.empty())
        return cli::UsageError(kProgram, "--output needs a file (- for standard output)");
    if (output.empty() || output == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return cli::Finish(kProgram, kExitSuccess);
    }
    // The previous list stays whole until the new one is complete and on disk.
    errno = 0;
    if (!taxcard::ReplaceFileWith(output, text, "cvl")) {
        const int why = errno;
        std::fprintf(stderr, "corvane-taxcard-list: cannot write %s: %s\n", output.c_str(),
                     why != 0 ? std::strerror(why) : "the file could not be replaced");
        return kExitFailed;
    }
    return kExitSuccess;
}
