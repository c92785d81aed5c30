// RdFile through the library's export, as the declaration export calls it,
// and its text scanned the way that export scans it.
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "../taxcard/sample_invoice.h"
#include "Tabini.h"
#include "TaxCardBook.h"
#include "scratch_dir.h"
#include "test_env.h"

namespace {

using corvane::test::ScratchDir;
using taxcard::BookCreation;
using taxcard::TaxCardBook;

using RdFileProc = int(WINAPI*)(LPCSTR, LPCSTR);

// RdFile is resolved by name from the loaded Tabini.so. An ASSERT in SetUp ends the test before
// any call through a null pointer, and TearDown frees only a module that was loaded.
class RdFileTest : public testing::Test {
protected:
    void SetUp() override {
        module_ = LoadLibrary((corvane::test::BuildDir() + "/outside/Tabini.so").c_str());
        ASSERT_NE(module_, nullptr);
        rdFile_ = reinterpret_cast<RdFileProc>(GetProcAddress(module_, "RdFile"));
        ASSERT_NE(rdFile_, nullptr);
    }
    void TearDown() override {
        if (module_ != nullptr) FreeLibrary(module_);
    }

    // Issues the sample invoice on date for a client with taxCode; voids it when asked.
    void Issue(const std::string& date, const std::string& taxCode, bool voided) {
        // Each call reopens the book, creating it on first use, so invoices from successive calls
        // accumulate.
        TaxCardBook book = TaxCardBook::OpenForWriting(book_, BookCreation::kCreateWhenMissing);
        taxcard::InvoiceDraft draft = taxcard::test::SampleDraft();
        // An empty tax code chooses an ordinary invoice, and any other code a special one.
        draft.kind = taxCode.empty() ? taxcard::kOrdinaryInvoice : taxcard::kSpecialInvoice;
        draft.clientTaxCode = taxCode;
        // CheckInvoice returns a variant, and std::get throws if the draft was not accepted.
        const auto issued =
            book.Issue(draft, std::get<taxcard::AcceptedInvoice>(taxcard::CheckInvoice(draft)), date, 1);
        // The void is addressed by the type code and number that the issue returned.
        if (voided) book.Void(issued.typeCode, issued.number, date);
    }

    ScratchDir dir_{"tabini"};
    std::string book_ = dir_.File("cv.db");
    std::string text_ = dir_.File("cv.txt");
    HMODULE module_ = nullptr;
    RdFileProc rdFile_ = nullptr;
};

// Holds the seven text fields of one scanned line and the trailing number, which is the invoice's
// state.
struct Scanned {
    std::string fields[7];
    int state = 0;
};

// Commas become tabs, then seven texts and a number are scanned: the reader
// of the declaration export.
std::vector<Scanned> Scan(const std::string& text) {
    std::vector<Scanned> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // getline removes only the \n, so every line written with CRLF must still end in \r.
        EXPECT_EQ(line.back(), '\r');
        for (char& c : line)
            if (c == ',') c = '\t';
        // The %23s and %31s widths fit these 32-byte buffers. They also match CommaLine's limits:
        // 23 bytes for a type code and 31 for a tax code.
        char f[7][32];
        Scanned s;
        // %s stops at any blank, so tabs and the trailing \r separate fields. A line that does not
        // yield all eight conversions is silently skipped, which the newline count below catches.
        if (std::sscanf(line.c_str(), "%23s%23s%23s%31s%23s%23s%23s%d", f[0], f[1], f[2], f[3], f[4], f[5],
                        f[6], &s.state) != 8)
            continue;
        for (int i = 0; i < 7; ++i) s.fields[i] = f[i];
        lines.push_back(s);
    }
    return lines;
}

TEST_F(RdFileTest, WritesEveryInvoiceAsEightFields) {
    // The first invoice is special and stays valid. The second is ordinary, has no client tax
    // code, and is voided.
    Issue("2006-01-15", "310101123456789", false);
    Issue("2006-01-20", "", true);
    ASSERT_EQ(rdFile_(book_.c_str(), text_.c_str()), TABINI_OK);
    const std::string text = ScratchDir::Read(text_);
    const auto lines = Scan(text);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);  // nothing but invoices
    // The amount and tax are expected unsigned.
    const std::string expected[7] = {"1100061140", "1",      "2006-01-15", "310101123456789",
                                     "954.99",     "124.15", "0.13"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(lines[0].fields[i], expected[i]) << "field " << i + 1;
    EXPECT_EQ(lines[0].state, 0);
    // The ordinary invoice for a client without a tax code, voided.
    EXPECT_EQ(lines[1].fields[0], "1100061120");
    // A missing client tax code is written as fifteen zeros, and a voided invoice has a negative
    // state.
    EXPECT_EQ(lines[1].fields[3], "000000000000000");
    EXPECT_LT(lines[1].state, 0);
}

TEST_F(RdFileTest, AnEmptyBookGivesAnEmptyText) {
    // The book is created and closed with no invoices, and the text file is expected to exist but
    // be empty.
    TaxCardBook::OpenForWriting(book_, BookCreation::kCreateWhenMissing);
    ASSERT_EQ(rdFile_(book_.c_str(), text_.c_str()), TABINI_OK);
    EXPECT_EQ(ScratchDir::Read(text_), "");
}

TEST_F(RdFileTest, RefusesWhatIsNoBookAndWritesNoText) {
    // A path that does not exist and a file of 4096 'x' bytes both count as unreadable.
    EXPECT_EQ(rdFile_(dir_.File("missing.db").c_str(), text_.c_str()), TABINI_UNREADABLE);
    ScratchDir::Write(book_, std::string(4096, 'x'));
    EXPECT_EQ(rdFile_(book_.c_str(), text_.c_str()), TABINI_UNREADABLE);

    const std::string foreign = dir_.File("foreign.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(foreign.c_str(), &db), SQLITE_OK);
    // This is a real SQLite database with an invoice table of another shape. It must be refused as
    // foreign, and no text file may be created.
    sqlite3_exec(db, "CREATE TABLE invoice (id INTEGER)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(rdFile_(foreign.c_str(), text_.c_str()), TABINI_FOREIGN);
    EXPECT_FALSE(std::filesystem::exists(text_));

    // A null book path is treated as unreadable.
    EXPECT_EQ(rdFile_(nullptr, text_.c_str()), TABINI_UNREADABLE);
}

TEST_F(RdFileTest, ReportsATextItCannotWrite) {
    Issue("2006-01-15", "310101123456789", false);
    // A text path whose directory does not exist and a null text path both give TABINI_CANT_WRITE.
    EXPECT_EQ(rdFile_(book_.c_str(), dir_.File("no/such/dir/cv.txt").c_str()), TABINI_CANT_WRITE);
    EXPECT_EQ(rdFile_(book_.c_str(), nullptr), TABINI_CANT_WRITE);
}

TEST_F(RdFileTest, RefusesValuesThatWouldNotScanAsOneField) {
    // A book changed behind the card's back: a blank inside a field would
    // split it, and the later fields would move up one place.
    Issue("2006-01-15", "310101123456789", false);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(book_.c_str(), &db), SQLITE_OK);
    // The update changes every row, so the one issued invoice now has a blank inside its client
    // tax code.
    sqlite3_exec(db, "UPDATE invoice SET client_tax_code = '310101 123456789'", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // The value is refused before anything is written, so no text file exists afterwards.
    EXPECT_EQ(rdFile_(book_.c_str(), text_.c_str()), TABINI_UNWRITABLE_VALUE);
    EXPECT_FALSE(std::filesystem::exists(text_));
}

}  // namespace
