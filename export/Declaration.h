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
// The declaration is written to a new file in the same directory ("cvd"
// and a number, ".TMP": no name a declaration would have), flushed to disk
// and only then renamed over lpszOutFile, so that whatever happens the
// declaration client finds the previous declaration or the complete new one.
// FALSE when it cannot be written: the directory is missing or not writable,
// the disk is full, lpszOutFile is a directory or a device, or another holds
// it with exclusive access; the temporary file is removed again and an
// existing file of that name keeps its content.
BOOL WriteDeclarationFile(LPCSTR lpszOutFile, DECLARATION_KIND nKind, LPCSTR lpszPeriodDate, CMemFile& body,
                          BOOL bBodyCrLf = FALSE);
