#include "Declaration.h"

#include <fileapi.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "ExportTrace.h"

int FormatPeriodLine(const char* pDate, int nDate, char (&szLine)[PERIOD_LINE_SIZE]) {
    const int nMonth = std::clamp(nDate, 0, 6);
    std::memcpy(szLine, pDate, static_cast<std::size_t>(nMonth));
    std::memcpy(szLine + nMonth, "01\n", 4);
    return nMonth + 3;
}

namespace {

LPCSTR HeaderText(DECLARATION_KIND nKind) {
    return nKind == DECLARATION_PURCHASE ? "Corvane_JinXiang" : "Corvane_XiaoXiang";
}

// Creates the temporary file that the declaration is written to first, a
// new name named like no declaration ("cvd....TMP"): in the declaration's
// own directory, so that it can be renamed over the declaration; for a
// device, in the directory for temporary files.
// FALSE with the reason in strError when it cannot be created.
BOOL CreateTemporaryFor(LPCSTR lpszOutFile, BOOL bDevice, char (&szTemp)[MAX_PATH], CString& strError) {
    char szDir[MAX_PATH];
    if (bDevice) {
        const DWORD nDir = GetTempPath(MAX_PATH, szDir);
        if (nDir == 0 || nDir >= MAX_PATH) {
            strError = "no directory for temporary files";
            return FALSE;
        }
    } else {
        LPSTR pFilePart = nullptr;
        const DWORD nFull = GetFullPathName(lpszOutFile, MAX_PATH, szDir, &pFilePart);
        if (nFull == 0 || nFull >= MAX_PATH || pFilePart == nullptr) {
            strError = nFull == 0 ? LastErrorText() : CString("the name is too long or names no file");
            return FALSE;
        }
        *pFilePart = '\0';  // the directory, with its separator
    }
    if (GetTempFileName(szDir, "cvd", 0, szTemp) == 0) {
        strError.Format("cannot create a file in \"%s\": %s", szDir, static_cast<LPCSTR>(LastErrorText()));
        return FALSE;
    }
    return TRUE;
}

// A final path as the platform gives it, "\\?\C:\..." or
// "\\?\UNC\server\...", made a plain one.
CString PlainPath(LPCSTR lpszFinal) {
    if (std::strncmp(lpszFinal, "\\\\?\\UNC\\", 8) == 0) return CString("\\\\") + (lpszFinal + 8);
    if (std::strncmp(lpszFinal, "\\\\?\\", 4) == 0) return CString(lpszFinal + 4);
    return CString(lpszFinal);
}

// What the caller's name lpszOutFile is, followed through its links: the
// file to replace (the name itself when nothing exists under it yet), or a
// device or pipe to write into (*pbDevice).
CString DeclarationTarget(LPCSTR lpszOutFile, BOOL* pbDevice) {
    *pbDevice = FALSE;
    CString strTarget(lpszOutFile);
    HANDLE hFile = CreateFile(lpszOutFile, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) return strTarget;
    const DWORD nType = GetFileType(hFile);
    if (nType == FILE_TYPE_CHAR || nType == FILE_TYPE_PIPE) {
        *pbDevice = TRUE;
    } else if (nType == FILE_TYPE_DISK) {
        char szFinal[MAX_PATH];
        const DWORD nFinal =
            GetFinalPathNameByHandle(hFile, szFinal, MAX_PATH, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (nFinal > 0 && nFinal < MAX_PATH) strTarget = PlainPath(szFinal);
    }
    CloseHandle(hFile);
    return strTarget;
}

// The room kept for the period line: the longest one, six bytes of the
// period date and "01", before its line end.
constexpr int kPeriodRoom = PERIOD_LINE_SIZE - 4;

// Body bytes from this many on are written to the OS at once; fewer are
// gathered in the file's buffer first.
constexpr std::size_t kDirectWrite = 64 * 1024;

// The declaration is copied behind a new header in pieces of this size.
constexpr std::size_t kCopyPiece = 256 * 1024;

}  // namespace

CDeclarationFile::~CDeclarationFile() { Discard(); }

void CDeclarationFile::Discard() {
    m_flushBehind.Stop();
    if (m_szTemp[0] == '\0') return;
    m_file.Abort();
    DeleteFile(m_szTemp);
    m_szTemp[0] = '\0';
}

BOOL CDeclarationFile::Fail(const CString& strError) {
    m_strError = strError;
    Discard();
    return FALSE;
}

BOOL CDeclarationFile::Create(LPCSTR lpszOutFile, BOOL bBodyCrLf) {
    Discard();
    m_strError.Empty();
    if (lpszOutFile == nullptr) return Fail("no name given");
    m_strOutFile = DeclarationTarget(lpszOutFile, &m_bDevice);
    if (!CreateTemporaryFor(m_strOutFile, m_bDevice, m_szTemp, m_strError)) {
        m_szTemp[0] = '\0';
        return FALSE;
    }
    CFileException error;
    if (!m_file.Open(m_szTemp,
                     CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive |
                         (bBodyCrLf ? CFile::typeBinary : CFile::typeText),
                     &error)) {
        DeleteFile(m_szTemp);
        m_szTemp[0] = '\0';
        m_strError = error.GetErrorMessage();
        return FALSE;
    }
    // In binary mode the two lines get their CR LF here, in text mode from the file.
    m_bText = !bBodyCrLf;
    m_lpszLineEnd = bBodyCrLf ? "\r\n" : "\n";
    try {
        m_file.WriteString(HeaderText(m_nKind));
        m_file.WriteString(m_lpszLineEnd);
        m_nSlot = m_file.GetPosition();
        m_file.Write("        ", kPeriodRoom);  // the period line's room, filled by Commit
        m_file.WriteString(m_lpszLineEnd);
    } catch (const CFileException& e) {
        return Fail(e.GetErrorMessage());
    }
    return TRUE;
}

void CDeclarationFile::Write(const void* pBody, std::size_t nBody) {
    if (nBody == 0) return;
    // Text mode translates line ends through the file's buffer. Bytes that
    // need no translation go to the OS as they are, without a copy through
    // that buffer, unless they are few.
    if (m_bText || nBody < kDirectWrite) {
        m_file.Write(pBody, nBody);
    } else {
        m_file.Flush();
        m_file.CFile::Write(pBody, nBody);
    }
    m_flushBehind.Written(nBody);
}

BOOL CDeclarationFile::Commit(LPCSTR lpszPeriodDate) {
    if (m_szTemp[0] == '\0') return Fail("not created");
    // The flushing in the background ends before the file is changed or
    // closed; a flush that failed there fails the declaration.
    CString strFlushError;
    if (!m_flushBehind.Stop(&strFlushError)) return Fail(strFlushError);
    char szPeriod[PERIOD_LINE_SIZE];
    const int nPeriod =
        FormatPeriodLine(lpszPeriodDate, static_cast<int>(std::strlen(lpszPeriodDate)), szPeriod) -
        1;  // without "\n"
    try {
        if (nPeriod == kPeriodRoom) {
            m_file.Seek(static_cast<LONGLONG>(m_nSlot), CFile::begin);
            m_file.Write(szPeriod, static_cast<std::size_t>(nPeriod));
        } else if (!CopyBehindHeader(szPeriod, nPeriod)) {
            return Fail(m_strError);
        }
        // The file's own buffer, then the system's: all of it on disk before it
        // takes the declaration's name.
        m_file.Flush();
        m_file.CFile::Flush();
        m_file.Close();
    } catch (const CFileException& e) {
        return Fail(e.GetErrorMessage());
    }
    // A device gets the complete declaration written into it.
    if (m_bDevice) {
        const BOOL bWritten = CopyIntoDevice();
        DeleteFile(m_szTemp);
        m_szTemp[0] = '\0';
        return bWritten;
    }
    // Only a complete declaration replaces the previous one, in one step.
    if (!MoveFileEx(m_szTemp, m_strOutFile, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        CString strError;
        strError.Format("cannot replace \"%s\": %s", static_cast<LPCSTR>(m_strOutFile),
                        static_cast<LPCSTR>(LastErrorText()));
        return Fail(strError);
    }
    m_szTemp[0] = '\0';
    return TRUE;
}

// A period line shorter than its room: a second new file gets the header
// and the period line, then the body of the first, which it replaces. The
// first is left open at its end; on success m_file and m_szTemp are the
// second's, open for writing.
BOOL CDeclarationFile::CopyBehindHeader(const char* pPeriod, int nPeriod) {
    m_file.Flush();
    const ULONGLONG nBody = m_file.CFile::Seek(0, CFile::end);
    m_file.Abort();  // all of it was flushed; its lock must go before it is read
    char szFirst[MAX_PATH];
    std::memcpy(szFirst, m_szTemp, sizeof szFirst);
    m_szTemp[0] = '\0';
    CFile first;
    auto dropFirst = [&] {
        first.Abort();
        DeleteFile(szFirst);
    };
    CFileException error;
    if (!first.Open(szFirst, CFile::modeRead, &error)) {
        m_strError = error.GetErrorMessage();
        dropFirst();
        return FALSE;
    }
    const BOOL bCreated = CreateTemporaryFor(m_strOutFile, m_bDevice, m_szTemp, m_strError);
    if (!bCreated ||
        !m_file.Open(m_szTemp,
                     CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary,
                     &error)) {
        if (bCreated) {
            m_strError = error.GetErrorMessage();
            DeleteFile(m_szTemp);
        }
        m_szTemp[0] = '\0';
        dropFirst();
        return FALSE;
    }
    try {
        // The first file's line ends are on disk already: everything binary now.
        m_file.WriteString(HeaderText(m_nKind));
        m_file.WriteString("\r\n");
        m_file.Write(pPeriod, static_cast<std::size_t>(nPeriod));
        m_file.WriteString("\r\n");
        const ULONGLONG nBodyStart =
            static_cast<ULONGLONG>(std::strlen(HeaderText(m_nKind))) + 2 + kPeriodRoom + 2;
        first.Seek(static_cast<LONGLONG>(nBodyStart), CFile::begin);
        auto buffer = std::make_unique_for_overwrite<char[]>(kCopyPiece);
        for (ULONGLONG nLeft = nBody - nBodyStart; nLeft > 0;) {
            const std::size_t nRead = first.Read(buffer.get(), std::min<ULONGLONG>(nLeft, kCopyPiece));
            if (nRead == 0) break;
            m_file.Write(buffer.get(), nRead);
            nLeft -= nRead;
        }
    } catch (...) {
        dropFirst();
        throw;  // Commit removes the second file
    }
    dropFirst();
    return TRUE;
}

// Writes the complete declaration, closed in m_szTemp, into the device.
BOOL CDeclarationFile::CopyIntoDevice() {
    CFile declaration;
    CFile device;
    CFileException error;
    if (!declaration.Open(m_szTemp, CFile::modeRead, &error) ||
        !device.Open(m_strOutFile, CFile::modeWrite, &error)) {
        m_strError = error.GetErrorMessage();
        return FALSE;
    }
    try {
        auto buffer = std::make_unique_for_overwrite<char[]>(kCopyPiece);
        for (;;) {
            const std::size_t nRead = declaration.Read(buffer.get(), kCopyPiece);
            if (nRead == 0) break;
            device.Write(buffer.get(), nRead);
        }
        device.Close();
    } catch (const CFileException& e) {
        m_strError = e.GetErrorMessage();
        return FALSE;
    }
    return TRUE;
}

BOOL WriteDeclarationFile(LPCSTR lpszOutFile, DECLARATION_KIND nKind, LPCSTR lpszPeriodDate, CMemFile& body,
                          BOOL bBodyCrLf) {
    CDeclarationFile file(nKind);
    if (!file.Create(lpszOutFile, bBodyCrLf)) return FALSE;
    try {
        body.SeekToBegin();
        void* pBody = nullptr;
        const std::size_t nBody = body.GetBufferPtr(CMemFile::bufferRead, body.GetLength(), &pBody);
        file.Write(pBody, nBody);
    } catch (const CFileException&) {
        return FALSE;  // the new file goes with file
    }
    return file.Commit(lpszPeriodDate);
}
