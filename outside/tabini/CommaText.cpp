/*
 * Turns an invoice into one comma line: the seven text fields are each checked to be a single
 * non-empty token within the reader's room and joined with a comma after each, then the voided
 * state and CR LF close the line. One field failing the check makes the whole answer nullopt, so
 * no partial line is ever returned.
 */
#include "CommaText.h"

#include <string_view>

namespace tabini {
namespace {

constexpr std::size_t kFieldRoom = 23;
constexpr std::size_t kTaxCodeRoom = 31;

bool IsOneField(std::string_view value, std::size_t room) {
    if (value.empty() || value.size() > room) return false;
    for (unsigned char c : value) {
        // Bytes up to and including the space, and DEL, would split or blank a field for the
        // reader.
        if (c <= ' ' || c == ',' || c == 0x7F) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> CommaLine(const taxcard::BookInvoice& invoice) {
    const std::string number = std::to_string(invoice.number);
    // Every field must hold something: the reader skips empty fields, and the
    // later fields would move up one place.
    const std::string taxCode =
        invoice.clientTaxCode.empty() ? taxcard::kNoClientTaxCode : invoice.clientTaxCode;
    const std::string_view fields[] = {invoice.typeCode, number,      invoice.issueDate, taxCode,
                                       invoice.amount,   invoice.tax, invoice.rate};
    std::string line;
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        // Index 3 is the client tax code, the only field allowed 31 bytes; a 24-byte amount fails
        // the 23-byte limit.
        if (!IsOneField(fields[i], i == 3 ? kTaxCodeRoom : kFieldRoom)) return std::nullopt;
        line.append(fields[i]).push_back(',');
    }
    line += invoice.voided ? "-1" : "0";
    line += "\r\n";
    return line;
}

}  // namespace tabini
