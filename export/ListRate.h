// The rate of a sales row: its tax divided by its amount, when that is a
// plausible rate.
#pragma once

#include <cstddef>

#define RATE_TEXT_SIZE 32

// amount and tax are the decimal numbers at the start of the two tokens (0
// when a token has none). When |amount| > 0.005 and 0.005 <= tax / amount <=
// 1.005 (both bounds included), the rate is tax / amount; otherwise 0.
double ListRate(const char* pAmount, std::size_t nAmount, const char* pTax, std::size_t nTax);

// The same for tokens that lie in a padded line (ScanPaddedListLine): at
// least LIST_TOKEN_SIZE readable bytes from the start of each, which lets the
// usual amounts be read a word at a time.
double ListRatePadded(const char* pAmount, std::size_t nAmount, const char* pTax, std::size_t nTax);

// FormatRate of ListRatePadded for the two tokens, the usual amounts read
// and divided in integers.
int FormatListRatePadded(const char* pAmount, std::size_t nAmount, const char* pTax, std::size_t nTax,
                         char (&szText)[RATE_TEXT_SIZE]);

// The rate with two decimals, as "%.2f" prints it in the C locale ("0.17",
// "0.00"), whatever the process's locale; answers the length.
int FormatRate(double rate, char (&szText)[RATE_TEXT_SIZE]);
