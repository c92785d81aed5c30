// The export library: its application object and its exports.
//
// Every export makes this module's state current first (so that resources
// are looked up here, not in the caller), restores the caller's state on
// return, and lets nothing escape: anything unexpected answers 0. Each says
// in the trace (ExportTrace.h) what it was asked and what it answered.
#include "Corvane.h"

#include <afxwin.h>

#include <exception>

#include "ExportTrace.h"
#include "ListConversion.h"
#include "TaxDbConversion.h"

// The library's one application object, created when the library is loaded.
// It has no behaviour of its own; its main window stays null.
CWinApp theApp;

namespace {

// What an export answers when its conversion ended with an exception, and why.
int AnswerUnexpectedFailure(LPCSTR lpszExport) {
    try {
        throw;
    } catch (const CException& e) {
        ExportTrace("%s: unexpected failure: %s", lpszExport, static_cast<LPCSTR>(e.GetErrorMessage()));
    } catch (const std::exception& e) {
        ExportTrace("%s: unexpected failure: %s", lpszExport, e.what());
    } catch (...) {
        ExportTrace("%s: unexpected failure", lpszExport);
    }
    return 0;
}

int TraceAnswer(int nAnswer, LPCSTR lpszExport, LPCSTR lpszOutFile, LPCSTR lpszSource) {
    ExportTrace("%s(\"%s\", \"%s\"): answered %d", lpszExport, TraceText(lpszOutFile), TraceText(lpszSource),
                nAnswer);
    return nAnswer;
}

}  // namespace

int WINAPI ChangXiaoTaxFile(LPCSTR lpszOutFile, LPCSTR lpszInFile, int /*nReserved: never read*/) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    int nAnswer = 0;
    try {
        CSalesListConversion conversion;
        nAnswer = ConvertListFile(lpszOutFile, lpszInFile, conversion) ? 1 : 0;
    } catch (...) {
        nAnswer = AnswerUnexpectedFailure("ChangXiaoTaxFile");
    }
    return TraceAnswer(nAnswer, "ChangXiaoTaxFile", lpszOutFile, lpszInFile);
}

int WINAPI ChangJinTaxFile(LPCSTR lpszOutFile, LPCSTR lpszInFile, int /*nReserved: never read*/) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    int nAnswer = 0;
    try {
        CPurchaseListConversion conversion;
        nAnswer = ConvertListFile(lpszOutFile, lpszInFile, conversion) ? 1 : 0;
    } catch (...) {
        nAnswer = AnswerUnexpectedFailure("ChangJinTaxFile");
    }
    return TraceAnswer(nAnswer, "ChangJinTaxFile", lpszOutFile, lpszInFile);
}

int WINAPI ChangXiaoTaxDb(LPCSTR lpszOutFile, LPCSTR lpszDbFile, LPCSTR lpszStartDate, LPCSTR lpszEndDate) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    int nAnswer = 0;
    try {
        nAnswer = ConvertTaxDbFile(lpszOutFile, lpszDbFile, lpszStartDate, lpszEndDate) ? 1 : 0;
    } catch (...) {
        nAnswer = AnswerUnexpectedFailure("ChangXiaoTaxDb");
    }
    return TraceAnswer(nAnswer, "ChangXiaoTaxDb", lpszOutFile, lpszDbFile);
}
