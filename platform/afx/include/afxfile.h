// Files: CFile (bytes) and CStdioFile (text mode).
//
// Sizes, offsets and byte counts are 64 bits wide (the platform's counts are
// UINT), so that one Read or Write may move any amount the process can hold.
// Exclusive access (shareExclusive, shareDenyWrite) is an advisory lock on
// the open file (flock): a file that another open file holds with a lock that
// conflicts fails to open, within this process as well as from another one.
// Programs that take no lock are not kept out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "afxexcept.h"

class CORVANE_AFX_API CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,  // deny others reading and writing
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,      // create, or cut an existing file to zero length
        modeNoTruncate = 0x2000,  // with modeCreate: keep an existing file's content
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

    CFile();
    // Opens at once; throws CFileException when the file cannot be opened.
    CFile(LPCSTR lpszFileName, UINT nOpenFlags);
    // Closes a file still open, without reporting errors: call Close() to learn of them.
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Answers FALSE (and fills *pError when given) when the file cannot be
    // opened: missing, a directory, no right, or held by another open file.
    // With modeCreate the lock is taken before the file is cut, so a file
    // held by another stays as it was; a file this call created is removed
    // again when the lock cannot be had.
    virtual BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);

    // Reads up to nCount bytes; answers how many (0 at the end of the file).
    virtual std::size_t Read(void* lpBuf, std::size_t nCount);
    // Writes all nCount bytes, however many calls the OS needs; throws on error.
    virtual void Write(const void* lpBuf, std::size_t nCount);
    virtual void Flush();
    // Closes the file; throws when data could not be written out.
    virtual void Close();
    // Closes the file, ignoring every error. Harmless when already closed.
    virtual void Abort();

    virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    void SeekToBegin() { Seek(0, begin); }
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG dwNewLen);

    CString GetFilePath() const { return m_strFileName; }

    // Deletes a file (or a link); throws CFileException when it cannot, and
    // for anything that is not a file: a directory, a device, a pipe.
    static void PASCAL Remove(LPCSTR lpszFileName);

    // The value of m_hFile while no file is open.
    static constexpr std::intptr_t hFileNull = -1;
    // The OS's file descriptor, or its file handle.
    std::intptr_t m_hFile = hFileNull;

protected:
    // Writes the bytes to the OS as they are.
    void WriteRaw(const void* lpBuf, std::size_t nCount);
    // Reads bytes from the OS as they are.
    std::size_t ReadRaw(void* lpBuf, std::size_t nCount);
    [[noreturn]] void ThrowOsError(int nOsError) const;
    // The error of an operation on a CFile that is not open.
    [[noreturn]] void ThrowNotOpen() const;

    CString m_strFileName;
};

// A file in text mode (unless opened with typeBinary), as the platform's
// text mode behaves on every OS: each "\n" written becomes CR LF on disk, and
// CR LF read becomes "\n"; a CR that is not followed by LF is an ordinary
// byte. Reading and writing are buffered; Close() writes out what is left.
class CORVANE_AFX_API CStdioFile : public CFile {
public:
    CStdioFile();
    CStdioFile(LPCSTR lpszFileName, UINT nOpenFlags);
    ~CStdioFile() override;

    BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;

    // Reads the next line without its line end into rString. A last line
    // without a line end is still a line; lines have no length limit.
    // Answers FALSE at the end of the file, when there was no line to read.
    virtual BOOL ReadString(CString& rString);
    // Writes the text up to its terminating NUL.
    virtual void WriteString(LPCSTR lpsz);

    std::size_t Read(void* lpBuf, std::size_t nCount) override;
    void Write(const void* lpBuf, std::size_t nCount) override;
    void Flush() override;
    void Close() override;
    void Abort() override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetPosition() const override;
    ULONGLONG GetLength() const override;
    void SetLength(ULONGLONG dwNewLen) override;

private:
    struct Buffers;
    void ResetBuffers();
    bool FillReadBuffer();
    void FlushWriteBuffer();

    bool m_bText = true;
    std::unique_ptr<Buffers> m_pBuffers;
};
