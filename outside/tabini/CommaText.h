// One invoice of the tax-card book as one line of Tabini's comma text.
#pragma once

#include <optional>
#include <string>

#include "TaxCardBook.h"

namespace tabini {

// The line, ending in CR LF, or nullopt when a value cannot be written so
// that it reads back as one field: empty, holding a comma, a blank or another
// control byte, or longer than the reader's room for it (23 bytes; 31 for the
// client tax code).
std::optional<std::string> CommaLine(const taxcard::BookInvoice& invoice);

}  // namespace tabini
