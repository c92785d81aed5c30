// The export library: its application object and its exports.
//
// Every export makes this module's state current first (so that resources
// are looked up here, not in the caller), restores the caller's state on
// return, and lets nothing escape: anything unexpected answers 0.
#include "Corvane.h"

#include <afxwin.h>

#include "ListConversion.h"

// The library's one application object, created when the library is loaded.
// It has no behaviour of its own; its main window stays null.
CWinApp theApp;

int WINAPI ChangXiaoTaxFile(LPCSTR lpszOutFile, LPCSTR lpszInFile, int /*nReserved: never read*/) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    try {
        CSalesListConversion conversion;
        return ConvertListFile(lpszOutFile, lpszInFile, conversion) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int WINAPI ChangJinTaxFile(LPCSTR lpszOutFile, LPCSTR lpszInFile, int /*nReserved: never read*/) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    try {
        CPurchaseListConversion conversion;
        return ConvertListFile(lpszOutFile, lpszInFile, conversion) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}
