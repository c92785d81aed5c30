// The tax-card database ("the book"): a SQLite file holding every invoice the
// card issued, with its header, lines, date, kind, number, type code and void
// state, and the last number used of each type code. README.md describes the
// file; Tabini and corvane-taxcard-list read it through this class.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "InvoiceRules.h"
#include "SqliteDb.h"

namespace taxcard {

// A file that is a database, but not a tax-card book.
class ForeignBookError : public BookError {
public:
    using BookError::BookError;
};

// The type code's roll of numbers has reached kLastNumber.
class NumbersUsedUpError : public BookError {
public:
    using BookError::BookError;
};

// The tax code of the taxpayer a new book is made for, unless its maker names
// another: the seller on every invoice of the book.
inline constexpr const char* kDefaultCardTaxCode = "110108000000016";

// What the card's exports write for a client without a tax code, where a
// field may not stay empty.
inline constexpr const char* kNoClientTaxCode = "000000000000000";

// Invoice numbers have at most eight digits.
constexpr long kFirstNumber = 1;
constexpr long kLastNumber = 99999999;

// The invoice type code for an invoice of kind issued on date (YYYY-MM-DD):
// ten digits, region 1100, the year's last two digits, batch 1, language 1,
// then 40 for a special and 20 for an ordinary invoice: 1100061140.
std::string TypeCodeFor(int kind, std::string_view issueDate);

struct IssuedNumber {
    std::string typeCode;
    long number = 0;
};

enum class VoidOutcome { kNotInMonthBook, kAlreadyVoided, kVoided };

// One invoice as the book keeps it. Money is text with two decimals, the
// rate a fraction ("0.13"), dates YYYY-MM-DD.
struct BookInvoice {
    long long id = 0;
    std::string typeCode;
    long number = 0;
    int kind = 0;
    std::string issueDate;
    std::string clientName;
    std::string clientTaxCode;  // empty when the client has none
    std::string clientBankAccount;
    std::string clientAddressPhone;
    std::string notes;
    std::string invoicer;
    std::string sellerBankAccount;
    std::string sellerAddressPhone;
    std::string rate;
    std::string amount;  // without tax
    std::string tax;
    bool voided = false;
    std::string voidDate;  // empty while valid
};

struct BookLine {
    std::string goodsName;
    std::string taxItem;
    std::string standard;
    std::string unit;
    std::string quantity;
    std::string price;
    std::string amount;
    int priceKind = 0;
    std::string tax;
};

// The setting (an environment variable of the card) that lets the card make a
// new book where none is.
inline constexpr const char* kCreateBookSetting = "CORVANE_TAXCARD_CREATE";

// Whether opening a book for writing may make a new one. A mistyped path must
// not quietly start a second book whose numbering begins again at 1.
enum class BookCreation { kExistingOnly, kCreateWhenMissing };

class TaxCardBook {
public:
    // Opens the book for issuing and voiding. With kCreateWhenMissing a
    // missing or empty file becomes a new book of the taxpayer cardTaxCode
    // (its directory is made too); with kExistingOnly it is refused with a
    // BookError that says so. Throws BookError, or ForeignBookError for
    // another program's database (which is then left untouched).
    static TaxCardBook OpenForWriting(const std::string& path, BookCreation creation,
                                      const std::string& cardTaxCode = kDefaultCardTaxCode);
    // Opens an existing book without changing it. Throws as above.
    static TaxCardBook OpenForReading(const std::string& path);

    // Records an accepted invoice under the next number of its type code: one
    // past the last used, but not below firstNumber. Throws NumbersUsedUpError
    // past kLastNumber, BookError when the book cannot be written.
    IssuedNumber Issue(const InvoiceDraft& draft, const AcceptedInvoice& totals, std::string_view issueDate,
                       long firstNumber);
    // Voids the invoice typeCode/number when it was issued in the month of
    // today (YYYY-MM-DD) and is not voided yet.
    VoidOutcome Void(std::string_view typeCode, long number, std::string_view today);

    // The seller's tax code: the taxpayer the card belongs to.
    std::string CardTaxCode();
    // Every invoice, by issue date, type code and number.
    std::vector<BookInvoice> Invoices();
    std::vector<BookLine> Lines(long long invoiceId);

private:
    explicit TaxCardBook(SqliteDb db) : db_(std::move(db)) {}
    // Checks that the file is a book; with a cardTaxCode, makes an empty file one.
    void CheckOrCreateSchema(const std::string* cardTaxCode);

    SqliteDb db_;
};

}  // namespace taxcard
