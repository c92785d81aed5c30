// The declaration file: a header line naming its kind, a period line, then
// the body of tab-separated records that a conversion built.
#pragma once

#include <cstddef>

#include <afx.h>
#include <windef.h>

#include "FlushBehind.h"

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

// A declaration file written as its body is built, so that the body never
// has to be held whole: the header line of its kind, a period line, then the
// body of tab-separated records, with CR LF on disk for every line end.
//
// The declaration is written to a new file in the same directory ("cvd"
// and a number, ".TMP": no name a declaration would have), flushed to disk
// and only then renamed over the declaration's name, so that whatever
// happens the declaration client finds the previous declaration or the
// complete new one. The name is the caller's: when it is a link, the link
// stays and the file it leads to is replaced, in that file's directory;
// when it is a device or a pipe (a terminal, /dev/stdout), the complete
// declaration is made in the directory for temporary files and then
// written straight into it. The period line, which depends on the whole body, is
// written last into room kept for it behind the header line; when it turns
// out shorter than that room, the header and the body are copied to a
// second new file, a piece at a time. A large body is flushed to disk in
// the background while it is written (CFlushBehind). A declaration not
// committed is removed again when the object goes.
class CDeclarationFile {
public:
    explicit CDeclarationFile(DECLARATION_KIND nKind) : m_nKind(nKind) {}
    ~CDeclarationFile();
    CDeclarationFile(const CDeclarationFile&) = delete;
    CDeclarationFile& operator=(const CDeclarationFile&) = delete;

    // Creates the new file for the declaration lpszOutFile and writes the
    // header line. A body whose lines end in "\n" is written in text mode,
    // which makes each "\n" CR LF; one built with CR LF already (bBodyCrLf)
    // is written as it is. FALSE when the file cannot be created: the
    // directory is missing or not writable, or lpszOutFile names none.
    BOOL Create(LPCSTR lpszOutFile, BOOL bBodyCrLf);
    // Appends body bytes; throws CFileException (the disk is full).
    void Write(const void* pBody, std::size_t nBody);
    // Puts the period line of lpszPeriodDate in place, flushes the file to
    // disk and renames it over the declaration. FALSE when that fails: the
    // disk is full, lpszOutFile is a directory or a device, or another holds
    // it with exclusive access; the new file is removed again and an existing
    // declaration keeps its content.
    BOOL Commit(LPCSTR lpszPeriodDate);
    // Why the last Create or Commit failed, in the system's words where the
    // system gave a reason ("...: access denied (Permission denied)").
    LPCSTR GetErrorText() const { return m_strError; }

private:
    BOOL Fail(const CString& strError);
    BOOL CopyBehindHeader(const char* pPeriod, int nPeriod);
    BOOL CopyIntoDevice();
    void Discard();

    DECLARATION_KIND m_nKind;
    CStdioFile m_file;
    CFlushBehind m_flushBehind{m_file};
    CString m_strOutFile;  // the file replaced, or the device written into
    BOOL m_bDevice = FALSE;
    char m_szTemp[MAX_PATH] = {};
    bool m_bText = true;
    LPCSTR m_lpszLineEnd = "\n";
    ULONGLONG m_nSlot = 0;  // where the period line goes
    CString m_strError;
};

// Writes the declaration file lpszOutFile with the period line of
// lpszPeriodDate and the whole body, as CDeclarationFile does.
BOOL WriteDeclarationFile(LPCSTR lpszOutFile, DECLARATION_KIND nKind, LPCSTR lpszPeriodDate, CMemFile& body,
                          BOOL bBodyCrLf = FALSE);
