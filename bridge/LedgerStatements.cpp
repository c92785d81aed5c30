/*
 * Builds the text of each statement the bridge runs on the ledger by joining fixed heads and tails
 * with the invoice id's digits. For the two edition-specific statements the head and tail come
 * from the given EditionPolicy. The update also quotes the tax card's number and type code through
 * QuotedLiteral.
 */
#include "LedgerStatements.h"

#include "Editions.h"
#include "LedgerText.h"

namespace bridge {

std::u16string ClaimStatement(std::int32_t sbvid) { return std::u16string(kClaimHead) + IdText(sbvid); }

std::u16string InvoiceStateQuery(std::int32_t sbvid) {
    return std::u16string(kInvoiceStateHead) + IdText(sbvid);
}

// The edition's head, then the id's digits, then the edition's tail, joined with nothing added
// between them.
std::u16string IssueHeaderStatement(const EditionPolicy& edition, std::int32_t sbvid) {
    std::u16string statement(edition.issueHeaderHead);
    statement += IdText(sbvid);
    statement += edition.issueHeaderTail;
    return statement;
}

std::u16string LinesStatement(std::int32_t sbvid) {
    return std::u16string(kLinesStatementHead) + IdText(sbvid);
}

// Both texts are quoted before anything is built, so a NUL in either one yields no statement at
// all rather than a partial one.
std::optional<std::u16string> UpdateStatement(std::u16string_view invoiceNumber, std::u16string_view typeCode,
                                              std::int32_t sbvid) {
    const auto number = QuotedLiteral(invoiceNumber);
    const auto code = QuotedLiteral(typeCode);
    if (!number || !code) return std::nullopt;
    std::u16string statement(kUpdateHead);
    statement += *number;
    statement += kUpdateMiddle;
    statement += *code;
    statement += kUpdateTail;
    statement += IdText(sbvid);
    return statement;
}

std::u16string VoidQuery(const EditionPolicy& edition, std::int32_t sbvid) {
    std::u16string query(edition.voidQueryHead);
    query += IdText(sbvid);
    query += edition.voidQueryTail;
    return query;
}

}  // namespace bridge
