#include "Tabini.h"

#include <string>

#include "CommaText.h"
#include "FileReplacement.h"
#include "TaxCardBook.h"

namespace {

// The whole text is made in memory first: a book that cannot be read, or a
// value that cannot be written, leaves no text file at all.
int ReadBook(const char* database, std::string* text) {
    try {
        taxcard::TaxCardBook book = taxcard::TaxCardBook::OpenForReading(database);
        for (const taxcard::BookInvoice& invoice : book.Invoices()) {
            auto line = tabini::CommaLine(invoice);
            if (!line) return TABINI_UNWRITABLE_VALUE;
            *text += *line;
        }
        return TABINI_OK;
    } catch (const taxcard::ForeignBookError&) {
        return TABINI_FOREIGN;
    } catch (...) {
        return TABINI_UNREADABLE;
    }
}

// The text is created the safe way: a new file beside it, renamed over the
// name once complete, so that a link or a leftover under the name is never
// written through and a failed write leaves no text.
int WriteText(const char* path, const std::string& text) {
    return taxcard::ReplaceFileWith(path, text, "cvt") ? TABINI_OK : TABINI_CANT_WRITE;
}

}  // namespace

extern "C" int WINAPI RdFile(LPCSTR lpszDatabase, LPCSTR lpszText) {
    if (lpszDatabase == nullptr) return TABINI_UNREADABLE;
    if (lpszText == nullptr) return TABINI_CANT_WRITE;
    std::string text;
    const int result = ReadBook(lpszDatabase, &text);
    return result == TABINI_OK ? WriteText(lpszText, text) : result;
}
