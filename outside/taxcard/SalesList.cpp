/*
 * Renders the book's invoices as the fixed-width list. SalesListText writes a title, a header row,
 * one Row per invoice of the chosen month, and then a total line. Voided invoices are listed but
 * left out of the totals.
 */
#include "SalesList.h"

#include <cstdio>

#include "Decimal.h"

namespace taxcard {
namespace {

// Fixed widths, each within the reader's room for its token.
constexpr const char* kRowFormat = "%-8s %-12s %-10s %-10s %-21s %-21s %15s %15s %15s\r\n";

std::string Row(const char* a, const char* b, const char* c, const char* d, const char* e, const char* f,
                const char* g, const char* h, const char* i) {
    // The first snprintf measures the row. The second writes it into a buffer with room for the
    // terminator, which pop_back then drops.
    const int size = std::snprintf(nullptr, 0, kRowFormat, a, b, c, d, e, f, g, h, i);
    std::string out(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(out.data(), out.size(), kRowFormat, a, b, c, d, e, f, g, h, i);
    out.pop_back();
    return out;
}

// YYYY-MM-DD as YYYYMMDD.
std::string CompactDate(const std::string& date) {
    std::string compact;
    for (char c : date)
        if (c != '-') compact.push_back(c);
    return compact;
}

// Text that does not parse counts as zero in the sums; the row still prints the book's own text.
Decimal Money(const std::string& text) { return Decimal::Parse(text).value_or(Decimal()); }

}  // namespace

std::string SalesListText(const std::vector<BookInvoice>& invoices, const std::string& sellerTaxCode,
                          std::string_view month) {
    std::string text = "TaxCardX sales invoice list\r\n";
    text += "Seller " + sellerTaxCode + ", period " +
            (month.empty() ? std::string("all") : std::string(month)) + "\r\n\r\n";
    // Eight words: the marker column has no head.
    text += Row("", "TypeCode", "Number", "Date", "ClientTaxCode", "SellerTaxCode", "Amount", "Tax", "Total");
    Decimal amount, tax;
    long rows = 0;
    for (const BookInvoice& invoice : invoices) {
        const std::string date = CompactDate(invoice.issueDate);
        // The compact date's first six characters must equal month, so a month given in any other
        // form keeps nothing.
        if (!month.empty() && date.compare(0, 6, month) != 0) continue;
        ++rows;
        // The counter advances only for kept rows, so markers run 1, 2, 3 within the chosen month.
        const std::string marker = (invoice.voided ? "#" : "") + std::to_string(rows);
        char number[16];
        std::snprintf(number, sizeof number, "%08ld", invoice.number);
        const Decimal lineAmount = Money(invoice.amount), lineTax = Money(invoice.tax);
        const std::string total = Add(lineAmount, lineTax).value_or(Decimal()).ToText(2);
        const std::string client = invoice.clientTaxCode.empty() ? kNoClientTaxCode : invoice.clientTaxCode;
        text += Row(marker.c_str(), invoice.typeCode.c_str(), number, date.c_str(), client.c_str(),
                    sellerTaxCode.c_str(), invoice.amount.c_str(), invoice.tax.c_str(), total.c_str());
        if (!invoice.voided) {
            // On overflow, value_or keeps the previous total rather than failing the list.
            amount = Add(amount, lineAmount).value_or(amount);
            tax = Add(tax, lineTax).value_or(tax);
        }
    }
    text += "\r\nInvoices " + std::to_string(rows) + ", valid amount " + amount.ToText(2) + " tax " +
            tax.ToText(2) + "\r\n";
    return text;
}

}  // namespace taxcard
