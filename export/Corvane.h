// The export library's exports, called by the declaration client by name.
// Each answers 1 when the declaration file was written, else 0.
#pragma once

#include <windef.h>

#include <corvane/dllexport.h>

extern "C" {

// Sales (销项) declaration lpszOutFile from the fixed-width sales invoice list lpszInFile.
CORVANE_DLLEXPORT int WINAPI ChangXiaoTaxFile(LPCSTR lpszOutFile, LPCSTR lpszInFile, int nReserved);

// Purchase (进项) declaration lpszOutFile from the fixed-width purchase invoice list lpszInFile.
CORVANE_DLLEXPORT int WINAPI ChangJinTaxFile(LPCSTR lpszOutFile, LPCSTR lpszInFile, int nReserved);

// Sales (销项) declaration lpszOutFile from the tax-card database file lpszDbFile,
// keeping the invoices dated in the range that the user confirms in the date
// dialog; lpszStartDate and lpszEndDate (YYYYMMDD, or null) are proposed first.
CORVANE_DLLEXPORT int WINAPI ChangXiaoTaxDb(LPCSTR lpszOutFile, LPCSTR lpszDbFile, LPCSTR lpszStartDate,
                                            LPCSTR lpszEndDate);
}
