// Tabini: turns a tax-card database file into comma-separated text, one
// invoice a line, for the sales declaration export.
#pragma once

#include <windef.h>

#include <corvane/dllexport.h>

// What RdFile answers.
enum TabiniResult : int {
    TABINI_OK = 0,
    TABINI_UNREADABLE = 1,        // the database file is missing, unreadable or no database
    TABINI_FOREIGN = 2,           // a database, but not a tax-card book
    TABINI_CANT_WRITE = 3,        // the text file cannot be written
    TABINI_UNWRITABLE_VALUE = 4,  // the book holds a value the comma text cannot carry
};

// Reads the tax-card database lpszDatabase (never changing it) and writes the
// comma text to lpszText, replacing that file. Each line, ending in CR LF:
//
//   type code,number,YYYY-MM-DD,client tax code,amount,tax,rate,state
//
// amount without tax and tax with two decimals, the rate as a fraction
// (0.13), state 0 for a valid and -1 for a voided invoice. Answers TABINI_OK
// or one of the failures above; on a failure no text file is left behind.
extern "C" CORVANE_DLLEXPORT int WINAPI RdFile(LPCSTR lpszDatabase, LPCSTR lpszText);
