// The export library: its application object and its exports.
//
// Every export makes this module's state current first (so that resources
// are looked up here, not in the caller), restores the caller's state on
// return, and lets nothing escape: anything unexpected answers 0.
#include "Corvane.h"

#include <afxwin.h>

#include "Corvane.rc.h"
#include "ListConversion.h"
#include "TaxDbConversion.h"

// The library's one application object, created when the library is loaded.
// It has no behaviour of its own; its main window stays null.
CWinApp theApp;

namespace {

// The module's resources (the date dialog's template) belong to its own
// state from the moment it is loaded, as resources are part of a module's
// image on the platform.
struct CModuleResources {
    CModuleResources() { AfxGetStaticModuleState()->m_pResources = &g_CorvaneResources; }
    ~CModuleResources() { AfxGetStaticModuleState()->m_pResources = nullptr; }
} g_moduleResources;

}  // namespace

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

int WINAPI ChangXiaoTaxDb(LPCSTR lpszOutFile, LPCSTR lpszDbFile, LPCSTR lpszStartDate, LPCSTR lpszEndDate) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    try {
        return ConvertTaxDbFile(lpszOutFile, lpszDbFile, lpszStartDate, lpszEndDate) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}
