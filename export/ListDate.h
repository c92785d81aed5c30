// The list date rule: brings the short dates of a list to eight digits.
#pragma once

#include <windef.h>

#include "ListScan.h"

#define LIST_DATE_SIZE 16  // the date token's 15 bytes plus a terminating zero

// Rewrites the date token in szDate (nLength bytes, at most 15, NUL-terminated) in place
// and answers its new length:
//  - a token of exactly eight bytes stays as it is, whatever its bytes;
//  - otherwise the decimal number v at its start (optional sign, digits) is
//    read as a 32-bit signed integer, and the token becomes, in decimal,
//    v % 1000000 + 19000000 when v / 10000 is 80 or more, else
//    v % 1000000 + 20000000 (both divisions truncating toward zero). So
//    yymmdd becomes 19yymmdd for 80 to 99 and 20yymmdd for 00 to 79, and
//    50109 (a lost leading zero) becomes 20050109. The result always has
//    eight digits.
//  - a token that does not begin with a decimal number, or whose number lies
//    outside the 32-bit range, gives no date to work with: it stays as it is,
//    so the declaration shows what the list said, and it takes part in the
//    period date by its bytes like any other date text.
int NormalizeListDate(char (&szDate)[LIST_TOKEN_SIZE], int nLength);
