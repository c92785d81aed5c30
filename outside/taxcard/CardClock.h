// The tax card's calendar: the date it issues invoices on and the month whose
// book it may void in.
#pragma once

#include <string>
#include <string_view>

namespace taxcard {

// Today's local date, YYYY-MM-DD.
std::string Today();

// Whether text is a real calendar date written YYYY-MM-DD (years 1900 to 9999).
bool IsCalendarDate(std::string_view text);

}  // namespace taxcard
