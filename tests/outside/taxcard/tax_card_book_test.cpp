/*
 * Tests TaxCardBook, the SQLite file in which issued invoices are numbered and kept. Each test
 * opens a book in a scratch directory, issues the sample draft through CheckInvoice and Issue, and
 * reads it back with Invoices and Lines, or voids an invoice with Void. The tests pin the
 * numbering per type code, the eight-digit limit and the voiding rules. They also check that
 * opening never alters a file that is not a book, and that a new book is made only when
 * BookCreation allows it.
 */
#include "TaxCardBook.h"

#include <sqlite3.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "sample_invoice.h"
#include "scratch_dir.h"

namespace taxcard {
namespace {

using corvane::test::ScratchDir;

// The draft must pass CheckInvoice; std::get throws bad_variant_access on a Refusal.
AcceptedInvoice Accepted(const InvoiceDraft& draft) { return std::get<AcceptedInvoice>(CheckInvoice(draft)); }

// Issues the sample as the given kind and date. firstNumber is the lowest number the roll may use.
IssuedNumber IssueSample(TaxCardBook& book, const std::string& date, long firstNumber = 1,
                         int kind = kSpecialInvoice) {
    InvoiceDraft draft = test::SampleDraft();
    draft.kind = kind;
    return book.Issue(draft, Accepted(draft), date, firstNumber);
}

// Writes to a database directly, to make foreign or altered files for the open checks.
void RunSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST(TaxCardBookTest, TypeCodeNamesRegionYearAndKind) {
    EXPECT_EQ(TypeCodeFor(kSpecialInvoice, "2006-01-15"), "1100061140");
    EXPECT_EQ(TypeCodeFor(kOrdinaryInvoice, "2026-12-31"), "1100261120");
}

TEST(TaxCardBookTest, NumbersEachTypeCodeFromItsStart) {
    ScratchDir dir("taxcard-book");
    TaxCardBook book = TaxCardBook::OpenForWriting(
        dir.File("card/book.db"), BookCreation::kCreateWhenMissing);  // the directory is made
    // An empty roll starts at the number asked, 500. The next issue goes on to 501 even though 500
    // is asked again.
    EXPECT_EQ(IssueSample(book, "2006-01-15", 500).number, 500);
    EXPECT_EQ(IssueSample(book, "2006-01-15", 500).number, 501);
    // Another kind and another year are other rolls.
    EXPECT_EQ(IssueSample(book, "2006-01-15", 1, kOrdinaryInvoice).number, 1);
    const IssuedNumber nextYear = IssueSample(book, "2007-01-02", 1);
    EXPECT_EQ(nextYear.typeCode, "1100071140");
    EXPECT_EQ(nextYear.number, 1);
    // A start beyond the last number moves the roll forward; one below it does not.
    EXPECT_EQ(IssueSample(book, "2006-01-15", 9000).number, 9000);
    EXPECT_EQ(IssueSample(book, "2006-01-15", 1).number, 9001);
}

TEST(TaxCardBookTest, RefusesToGoPastEightDigits) {
    ScratchDir dir("taxcard-book");
    TaxCardBook book = TaxCardBook::OpenForWriting(dir.File("book.db"), BookCreation::kCreateWhenMissing);
    EXPECT_EQ(IssueSample(book, "2006-01-15", kLastNumber).number, kLastNumber);
    // The roll already stands at kLastNumber, so the next number would need nine digits. The issue
    // throws and leaves a single invoice in the book.
    EXPECT_THROW(IssueSample(book, "2006-01-15", kLastNumber), NumbersUsedUpError);
    EXPECT_EQ(book.Invoices().size(), 1u);  // nothing recorded by the refused issue
}

TEST(TaxCardBookTest, KeepsEveryInvoiceWithItsLines) {
    ScratchDir dir("taxcard-book");
    const std::string path = dir.File("book.db");
    {
        TaxCardBook book = TaxCardBook::OpenForWriting(path, BookCreation::kCreateWhenMissing);
        // The invoices are issued out of date order. Invoices sorts them by date, so the 15
        // January invoice, numbered 2, comes first.
        IssueSample(book, "2006-01-20");
        IssueSample(book, "2006-01-15");
    }
    TaxCardBook book = TaxCardBook::OpenForReading(path);
    // A new book carries kDefaultCardTaxCode.
    EXPECT_EQ(book.CardTaxCode(), kDefaultCardTaxCode);
    const auto invoices = book.Invoices();
    ASSERT_EQ(invoices.size(), 2u);
    const BookInvoice& first = invoices[0];  // by date
    EXPECT_EQ(first.issueDate, "2006-01-15");
    EXPECT_EQ(first.number, 2);
    EXPECT_EQ(first.typeCode, "1100061140");
    EXPECT_EQ(first.clientName, "上海恒通机械有限公司");
    EXPECT_EQ(first.clientTaxCode, "310101123456789");
    // Rate and totals are kept as text in their accepted form, so the rate is 0.13, not the
    // draft's 13.
    EXPECT_EQ(first.rate, "0.13");
    EXPECT_EQ(first.amount, "954.99");
    EXPECT_EQ(first.tax, "124.15");
    EXPECT_FALSE(first.voided);
    const auto lines = book.Lines(first.id);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].goodsName, "不锈钢螺栓");
    EXPECT_EQ(lines[1].quantity, "3");
    EXPECT_EQ(lines[1].price, "33.33");
    EXPECT_EQ(lines[1].amount, "99.99");
    EXPECT_EQ(lines[1].tax, "13.00");
}

TEST(TaxCardBookTest, VoidsOnlyInvoicesOfTheCurrentMonthAndOnlyOnce) {
    ScratchDir dir("taxcard-book");
    TaxCardBook book = TaxCardBook::OpenForWriting(dir.File("book.db"), BookCreation::kCreateWhenMissing);
    const IssuedNumber january = IssueSample(book, "2006-01-31");
    // A void needs the issue month, the right number and the right type code. Each mismatch
    // answers kNotInMonthBook instead of throwing.
    EXPECT_EQ(book.Void(january.typeCode, january.number, "2006-02-01"), VoidOutcome::kNotInMonthBook);
    EXPECT_EQ(book.Void(january.typeCode, january.number + 1, "2006-01-31"), VoidOutcome::kNotInMonthBook);
    EXPECT_EQ(book.Void("1100061120", january.number, "2006-01-31"), VoidOutcome::kNotInMonthBook);
    EXPECT_EQ(book.Void(january.typeCode, january.number, "2006-01-31"), VoidOutcome::kVoided);
    // A second void of the same invoice answers kAlreadyVoided.
    EXPECT_EQ(book.Void(january.typeCode, january.number, "2006-01-31"), VoidOutcome::kAlreadyVoided);
    const auto invoices = book.Invoices();
    EXPECT_TRUE(invoices[0].voided);
    EXPECT_EQ(invoices[0].voidDate, "2006-01-31");
}

TEST(TaxCardBookTest, LeavesOtherDatabasesAndFilesAlone) {
    ScratchDir dir("taxcard-book");
    const std::string foreign = dir.File("other.db");
    RunSql(foreign, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('mine');");
    const std::string before = ScratchDir::Read(foreign);
    // A SQLite file without the book's layout is refused with ForeignBookError by both kinds of
    // opening, and its bytes stay as they were.
    EXPECT_THROW(TaxCardBook::OpenForWriting(foreign, BookCreation::kCreateWhenMissing), ForeignBookError);
    EXPECT_THROW(TaxCardBook::OpenForReading(foreign), ForeignBookError);
    EXPECT_EQ(ScratchDir::Read(foreign), before);

    const std::string text = dir.File("list.txt");
    ScratchDir::Write(text, "this is no database, but text long enough to fill a header page\n");
    // Plain text is no SQLite file at all, so only the broader BookError is expected. A missing
    // file cannot be opened for reading either.
    EXPECT_THROW(TaxCardBook::OpenForWriting(text, BookCreation::kCreateWhenMissing), BookError);
    EXPECT_THROW(TaxCardBook::OpenForReading(dir.File("missing.db")), BookError);

    // An empty file is no book to read, but becomes one when written to.
    const std::string empty = dir.File("empty.db");
    ScratchDir::Write(empty, "");
    // Reading an empty file fails, while opening it for writing turns it into a new book with no
    // invoices.
    EXPECT_THROW(TaxCardBook::OpenForReading(empty), ForeignBookError);
    TaxCardBook book = TaxCardBook::OpenForWriting(empty, BookCreation::kCreateWhenMissing);
    EXPECT_TRUE(book.Invoices().empty());
}

TEST(TaxCardBookTest, MakesANewBookOnlyWhenAskedTo) {
    ScratchDir dir("taxcard-book");
    const std::string missing = dir.File("mistyped/book.db");
    const std::string empty = dir.File("empty.db");
    ScratchDir::Write(empty, "");
    // With kExistingOnly, both a missing path and an empty file are refused. The message must name
    // the setting that allows creation.
    for (const std::string& path : {missing, empty}) {
        try {
            TaxCardBook::OpenForWriting(path, BookCreation::kExistingOnly);
            ADD_FAILURE() << path << " was opened";
        } catch (const BookError& error) {
            EXPECT_NE(std::string(error.what()).find("CORVANE_TAXCARD_CREATE=1"), std::string::npos)
                << error.what();
        }
    }
    // The refused openings made neither the missing directory nor any bytes in the empty file.
    EXPECT_FALSE(std::filesystem::exists(dir.File("mistyped")));
    EXPECT_EQ(ScratchDir::Read(empty), "");

    // An existing book is opened and numbers on.
    const std::string path = dir.File("book.db");
    {
        TaxCardBook made = TaxCardBook::OpenForWriting(path, BookCreation::kCreateWhenMissing);
        IssueSample(made, "2006-01-15");
    }
    TaxCardBook book = TaxCardBook::OpenForWriting(path, BookCreation::kExistingOnly);
    // Reopening with kExistingOnly continues the roll, so the next number is 2.
    EXPECT_EQ(IssueSample(book, "2006-01-15").number, 2);
}

TEST(TaxCardBookTest, RefusesABookOfAnotherLayout) {
    ScratchDir dir("taxcard-book");
    const std::string path = dir.File("book.db");
    TaxCardBook::OpenForWriting(path, BookCreation::kCreateWhenMissing);
    // Only user_version changes, and that alone makes an otherwise valid book foreign to a reader.
    RunSql(path, "PRAGMA user_version = 7;");
    EXPECT_THROW(TaxCardBook::OpenForReading(path), ForeignBookError);
}

}  // namespace
}  // namespace taxcard
