// The declaration file: a header line naming its kind, a period line, then
// the body of tab-separated records that a conversion built in memory.
#pragma once

#include <afx.h>

enum DECLARATION_KIND {
    DECLARATION_SALES,     // 销项, header "Corvane_XiaoXiang"
    DECLARATION_PURCHASE,  // 进项, header "Corvane_JinXiang"
};

// The period date of a conversion that saw no date.
#define PERIOD_DATE_NONE "00000000"

// A period line: the first six bytes of the period date (all of it when it is
// shorter) followed by "01\n". szLine needs PERIOD_LINE_SIZE bytes.
#define PERIOD_LINE_SIZE 12
int FormatPeriodLine(const char* pDate, int nDate, char (&szLine)[PERIOD_LINE_SIZE]);

// Writes the declaration file lpszOutFile: the header line of nKind, the
// period line of lpszPeriodDate, then the whole body in one write, with CR LF
// on disk for every line end. A body whose lines end in "\n" is written in
// text mode, which makes each "\n" CR LF; one built with CR LF already
// (bBodyCrLf) is written as it is, sparing the translating copy.
//
// FALSE when the file cannot be created or opened for writing (missing
// directory, no right to write, held by another with exclusive access); an
// existing file of that name then keeps its content. Once the file is
// open it is cut to zero length; when writing or closing it then fails (a
// full disk), it is removed again, so that no truncated declaration is left
// for the declaration client to import as complete, and the answer is FALSE.
BOOL WriteDeclarationFile(LPCSTR lpszOutFile, DECLARATION_KIND nKind, LPCSTR lpszPeriodDate, CMemFile& body,
                          BOOL bBodyCrLf = FALSE);
