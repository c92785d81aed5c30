/*
 * Keeps the book in one SQLite file. The opening functions decide whether a file may be used or
 * made, CheckOrCreateSchema tells a book from any other database by its application id and lays
 * down the tables of an empty one, and Issue and Void change it, each inside one transaction.
 * Issue takes the next number from the roll table and writes the roll, the invoice and its lines
 * together, so a number is marked used only with its invoice. Invoices, Lines and CardTaxCode only
 * read; the ids Invoices returns are the keys Lines takes.
 */
#include "TaxCardBook.h"

#include <cstdio>
#include <filesystem>

namespace taxcard {
namespace {

// Marks the file as a tax-card book in its SQLite header ("TCXB"), and the
// layout of its tables.
constexpr long long kApplicationId = 0x54435842;
// Kept in user_version: a book whose id matches but whose version differs is refused rather than
// read with the wrong layout.
constexpr long long kSchemaVersion = 1;

// The book keeps SQLite's default rollback journal and never switches to a
// write-ahead log: after every commit the file alone holds the whole book, so
// a copy of it, as the declaration export makes, is complete.
constexpr const char* kSchema = R"sql(
CREATE TABLE invoice (
    id                   INTEGER PRIMARY KEY,
    type_code            TEXT    NOT NULL,
    number               INTEGER NOT NULL CHECK (number BETWEEN 1 AND 99999999),
    kind                 INTEGER NOT NULL,          -- 0 special, 2 ordinary
    issue_date           TEXT    NOT NULL,          -- YYYY-MM-DD
    client_name          TEXT    NOT NULL,
    client_tax_code      TEXT    NOT NULL,          -- '' when the client has none
    client_bank_account  TEXT    NOT NULL,
    client_address_phone TEXT    NOT NULL,
    notes                TEXT    NOT NULL,
    invoicer             TEXT    NOT NULL,
    seller_bank_account  TEXT    NOT NULL,
    seller_address_phone TEXT    NOT NULL,
    tax_rate             TEXT    NOT NULL,          -- a fraction: 0.13
    amount               TEXT    NOT NULL,          -- without tax, two decimals
    tax                  TEXT    NOT NULL,          -- two decimals
    voided               INTEGER NOT NULL DEFAULT 0,
    void_date            TEXT,                      -- YYYY-MM-DD once voided
    UNIQUE (type_code, number)
);
CREATE TABLE invoice_line (
    invoice_id INTEGER NOT NULL REFERENCES invoice (id),
    line_no    INTEGER NOT NULL,
    goods_name TEXT    NOT NULL,
    tax_item   TEXT    NOT NULL,
    standard   TEXT    NOT NULL,
    unit       TEXT    NOT NULL,
    quantity   TEXT    NOT NULL,
    price      TEXT    NOT NULL,
    amount     TEXT    NOT NULL,                    -- as put: with tax when price_kind is 1
    price_kind INTEGER NOT NULL,
    tax        TEXT    NOT NULL,
    PRIMARY KEY (invoice_id, line_no)
);
CREATE TABLE card (
    tax_code TEXT NOT NULL                          -- one row: the taxpayer the card belongs to
);
CREATE TABLE roll (
    type_code   TEXT    PRIMARY KEY,
    last_number INTEGER NOT NULL
);
)sql";

long long PragmaValue(SqliteDb& db, const char* pragma) {
    Statement statement = db.Prepare(pragma);
    return statement.Step() ? statement.Int(0) : 0;
}

}  // namespace

// The third and fourth characters of the date are the year digits, or 00 when the date is shorter
// than four characters; any kind other than kSpecialInvoice counts as ordinary. Year digits 24
// with an ordinary kind give 1100 + 24 + 11 + 20 = 1100241120.
std::string TypeCodeFor(int kind, std::string_view issueDate) {
    const std::string_view year = issueDate.size() >= 4 ? issueDate.substr(2, 2) : std::string_view("00");
    return "1100" + std::string(year) + "11" + (kind == kSpecialInvoice ? "40" : "20");
}

TaxCardBook TaxCardBook::OpenForWriting(const std::string& path, BookCreation creation,
                                        const std::string& cardTaxCode) {
    // A zero-length file counts as missing: opened, it would be an empty database that
    // CheckOrCreateSchema refuses as foreign instead of saying no book exists. An error while
    // checking leaves missing false, so the open below reports it.
    if (creation == BookCreation::kExistingOnly) {
        std::error_code error;
        const bool missing = !std::filesystem::exists(path, error) && !error;
        if (missing || (!error && std::filesystem::is_regular_file(path, error) &&
                        std::filesystem::file_size(path, error) == 0 && !error)) {
            throw BookError("there is no tax-card book " + path + " (" + kCreateBookSetting +
                            "=1 makes a new one)");
        }
        // Opened without SQLite's create flag: a file removed meanwhile is not made anew.
        TaxCardBook book(SqliteDb(path, SqliteDb::Mode::kReadWrite));
        book.CheckOrCreateSchema(nullptr);
        return book;
    }
    // With creation allowed, a missing path or an empty file becomes a new book, since
    // CheckOrCreateSchema receives the tax code.
    const std::filesystem::path directory = std::filesystem::path(path).parent_path();
    std::error_code ignored;  // a directory that cannot be made fails the open below, with its reason
    if (!directory.empty()) std::filesystem::create_directories(directory, ignored);
    TaxCardBook book(SqliteDb(path, SqliteDb::Mode::kReadWriteCreate));
    book.CheckOrCreateSchema(&cardTaxCode);
    return book;
}

TaxCardBook TaxCardBook::OpenForReading(const std::string& path) {
    TaxCardBook book(SqliteDb(path, SqliteDb::Mode::kReadOnly));
    // Passing no tax code means an empty or unknown file is refused, never turned into a book.
    book.CheckOrCreateSchema(nullptr);
    return book;
}

void TaxCardBook::CheckOrCreateSchema(const std::string* cardTaxCode) {
    // Reading the header is the first access: a file that is no database at
    // all fails here with SQLite's "file is not a database".
    const long long id = PragmaValue(db_, "PRAGMA application_id");
    // Counted first so a database with tables but no application id is refused untouched, not
    // given the book's tables beside its own.
    const long long objects = PragmaValue(db_, "SELECT count(*) FROM sqlite_master");
    if (id == kApplicationId) {
        if (PragmaValue(db_, "PRAGMA user_version") != kSchemaVersion)
            throw ForeignBookError("the tax-card book has a layout this card does not know");
        return;
    }
    // A nonzero id belongs to another program, objects with id 0 make someone's plain database,
    // and no tax code means creation was not allowed; only a file with none of these gets the
    // schema.
    if (id != 0 || objects != 0 || cardTaxCode == nullptr) throw ForeignBookError("not a tax-card book");
    // The id that marks the file as a book is committed only together with the tables and the card
    // row.
    Transaction transaction(db_);
    db_.Exec(kSchema);
    // The text with both numbers at their longest, 20 characters each, stays under 96 bytes.
    char pragmas[96];
    std::snprintf(pragmas, sizeof pragmas, "PRAGMA application_id = %lld; PRAGMA user_version = %lld;",
                  kApplicationId, kSchemaVersion);
    db_.Exec(pragmas);
    db_.Prepare("INSERT INTO card (tax_code) VALUES (?)").Bind(1, *cardTaxCode).Run();
    transaction.Commit();
}

IssuedNumber TaxCardBook::Issue(const InvoiceDraft& draft, const AcceptedInvoice& totals,
                                std::string_view issueDate, long firstNumber) {
    Transaction transaction(db_);
    IssuedNumber issued{TypeCodeFor(draft.kind, issueDate), 0};
    // The number is the larger of firstNumber and last_number + 1: with last_number 41 and
    // firstNumber 1 the invoice gets 42; with firstNumber 100 it gets 100 and the roll continues
    // from there. A type code with no roll row starts at firstNumber.
    long long next = firstNumber;
    {
        Statement last = db_.Prepare("SELECT last_number FROM roll WHERE type_code = ?");
        last.Bind(1, issued.typeCode);
        if (last.Step() && last.Int(0) + 1 > next) next = last.Int(0) + 1;
    }
    // Checked before anything is written, so a full roll adds no row.
    if (next > kLastNumber)
        throw NumbersUsedUpError("the numbers of type code " + issued.typeCode + " are used up");
    issued.number = static_cast<long>(next);
    // The roll records the number used, so the next Issue of this type code starts past it even if
    // firstNumber is later lowered.
    db_.Prepare(
           "INSERT INTO roll (type_code, last_number) VALUES (?1, ?2) "
           "ON CONFLICT (type_code) DO UPDATE SET last_number = excluded.last_number")
        .Bind(1, issued.typeCode)
        .Bind(2, next)
        .Run();
    // UNIQUE (type_code, number) rejects this insert should another invoice already hold the
    // number.
    db_.Prepare(
           "INSERT INTO invoice (type_code, number, kind, issue_date, client_name, client_tax_code, "
           "client_bank_account, client_address_phone, notes, invoicer, seller_bank_account, "
           "seller_address_phone, tax_rate, amount, tax) "
           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)")
        .Bind(1, issued.typeCode)
        .Bind(2, next)
        .Bind(3, draft.kind)
        .Bind(4, issueDate)
        .Bind(5, draft.clientName)
        .Bind(6, draft.clientTaxCode)
        .Bind(7, draft.clientBankAccount)
        .Bind(8, draft.clientAddressPhone)
        .Bind(9, draft.notes)
        .Bind(10, draft.invoicer)
        .Bind(11, draft.sellerBankAccount)
        .Bind(12, draft.sellerAddressPhone)
        .Bind(13, totals.rate.ToText(2))
        .Bind(14, totals.amount.ToText(2))
        .Bind(15, totals.tax.ToText(2))
        .Run();
    const long long invoiceId = db_.LastInsertRowId();
    long long lineNo = 0;
    // Lines are numbered from 1 in draft order. Quantity, price, amount and tax are dereferenced,
    // so each line must have them set; quantity and price keep their own decimals, amount and tax
    // get two.
    for (const DraftLine& line : draft.lines) {
        db_.Prepare(
               "INSERT INTO invoice_line (invoice_id, line_no, goods_name, tax_item, standard, unit, "
               "quantity, "
               "price, amount, price_kind, tax) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)")
            .Bind(1, invoiceId)
            .Bind(2, ++lineNo)
            .Bind(3, line.goodsName)
            .Bind(4, line.taxItem)
            .Bind(5, line.standard)
            .Bind(6, line.unit)
            .Bind(7, line.quantity->ToText())
            .Bind(8, line.price->ToText())
            .Bind(9, line.amount->ToText(2))
            .Bind(10, line.priceKind)
            .Bind(11, line.tax->ToText(2))
            .Run();
    }
    transaction.Commit();
    return issued;
}

VoidOutcome TaxCardBook::Void(std::string_view typeCode, long number, std::string_view today) {
    Transaction transaction(db_);
    Statement find =
        db_.Prepare("SELECT id, issue_date, voided FROM invoice WHERE type_code = ?1 AND number = ?2");
    find.Bind(1, typeCode).Bind(2, number);
    // The current month's book: invoices issued in the year and month of today.
    if (!find.Step() || find.Text(1).substr(0, 7) != today.substr(0, 7)) return VoidOutcome::kNotInMonthBook;
    // A second void is reported, not repeated, so the first void_date stays.
    if (find.Int(2) != 0) return VoidOutcome::kAlreadyVoided;
    db_.Prepare("UPDATE invoice SET voided = 1, void_date = ?1 WHERE id = ?2")
        .Bind(1, today)
        .Bind(2, find.Int(0))
        .Run();
    transaction.Commit();
    return VoidOutcome::kVoided;
}

std::string TaxCardBook::CardTaxCode() {
    Statement card = db_.Prepare("SELECT tax_code FROM card");
    // Empty text when the card table has no row.
    return card.Step() ? card.Text(0) : std::string();
}

std::vector<BookInvoice> TaxCardBook::Invoices() {
    Statement rows = db_.Prepare(
        "SELECT id, type_code, number, kind, issue_date, client_name, client_tax_code, client_bank_account, "
        "client_address_phone, notes, invoicer, seller_bank_account, seller_address_phone, tax_rate, amount, "
        "tax, "
        "voided, void_date FROM invoice ORDER BY issue_date, type_code, number");
    std::vector<BookInvoice> invoices;
    while (rows.Step()) {
        BookInvoice& i = invoices.emplace_back();
        i.id = rows.Int(0);
        i.typeCode = rows.Text(1);
        i.number = static_cast<long>(rows.Int(2));
        i.kind = static_cast<int>(rows.Int(3));
        i.issueDate = rows.Text(4);
        i.clientName = rows.Text(5);
        i.clientTaxCode = rows.Text(6);
        i.clientBankAccount = rows.Text(7);
        i.clientAddressPhone = rows.Text(8);
        i.notes = rows.Text(9);
        i.invoicer = rows.Text(10);
        i.sellerBankAccount = rows.Text(11);
        i.sellerAddressPhone = rows.Text(12);
        i.rate = rows.Text(13);
        i.amount = rows.Text(14);
        i.tax = rows.Text(15);
        i.voided = rows.Int(16) != 0;
        i.voidDate = rows.Text(17);
    }
    return invoices;
}

std::vector<BookLine> TaxCardBook::Lines(long long invoiceId) {
    Statement rows = db_.Prepare(
        "SELECT goods_name, tax_item, standard, unit, quantity, price, amount, price_kind, tax "
        "FROM invoice_line WHERE invoice_id = ? ORDER BY line_no");
    rows.Bind(1, invoiceId);
    std::vector<BookLine> lines;
    while (rows.Step()) {
        BookLine& l = lines.emplace_back();
        l.goodsName = rows.Text(0);
        l.taxItem = rows.Text(1);
        l.standard = rows.Text(2);
        l.unit = rows.Text(3);
        l.quantity = rows.Text(4);
        l.price = rows.Text(5);
        l.amount = rows.Text(6);
        l.priceKind = static_cast<int>(rows.Int(7));
        l.tax = rows.Text(8);
    }
    return lines;
}

}  // namespace taxcard
