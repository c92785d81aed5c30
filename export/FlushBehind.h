// Flushing a file to disk while it is still being written.
//
// A file that must be on disk before it is used (a declaration, before it
// replaces the previous one) is flushed once it is complete. A disk takes
// for that flush time in proportion to what it has not yet made durable:
// for a declaration of a large list, as long as a good part of building
// it. CFlushBehind flushes what was written so far on a thread of its own,
// every kFlushEvery bytes, so that this time passes while the declaration
// is still being built and the last flush finds little left to do.
//
// On Linux a write to the file goes on while it is being flushed. On
// Windows a file handle opened for synchronous use takes one request at a
// time, so a write waits for a flush under way there; the threads that
// build the declaration's pieces keep building meanwhile.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include <afx.h>

class CFlushBehind {
public:
    // The bytes written between two flushes in the background.
    static constexpr std::uint64_t kFlushEvery = std::uint64_t{8} << 20;

    // Flushes file, open for writing, which must outlive the flushing (Stop).
    explicit CFlushBehind(CFile& file) : m_file(file) {}
    ~CFlushBehind() { Stop(); }
    CFlushBehind(const CFlushBehind&) = delete;
    CFlushBehind& operator=(const CFlushBehind&) = delete;

    // Counts nBytes more written to the file; every kFlushEvery bytes a
    // flush of what was written so far is asked for. The thread that
    // flushes starts with the first one, so a small file never has one.
    void Written(std::size_t nBytes);

    // Waits for the flushes asked for and ends the flushing, for the file to
    // be flushed a last time or closed; the next Written starts anew. FALSE
    // when a flush in the background failed: the system may report a
    // failed write to the disk to one flush only, so the file's last flush
    // cannot be trusted to show it; *pstrError (when given) then says why.
    bool Stop(CString* pstrError = nullptr);

private:
    void Run();

    CFile& m_file;
    std::uint64_t m_nSinceRequest = 0;  // bytes written since the last request
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    // Under m_mutex:
    bool m_bRequested = false;
    bool m_bStopping = false;
    CString m_strError;  // why a flush failed; empty while none has
};
