#include "FlushBehind.h"

#include <system_error>

void CFlushBehind::Written(std::size_t nBytes) {
    m_nSinceRequest += nBytes;
    if (m_nSinceRequest < kFlushEvery) return;
    m_nSinceRequest = 0;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bStopping || !m_strError.IsEmpty()) return;
        m_bRequested = true;
        if (!m_thread.joinable()) {
            try {
                m_thread = std::thread(&CFlushBehind::Run, this);
            } catch (const std::system_error&) {
                // No thread to be had: the last flush does all of it.
                m_bRequested = false;
                return;
            }
        }
    }
    m_wake.notify_one();
}

void CFlushBehind::Run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_bRequested || m_bStopping; });
        if (!m_bRequested) return;  // stopping, with nothing asked for
        m_bRequested = false;
        lock.unlock();
        CString strError;
        try {
            // The system's flush only: the file's own buffer belongs to the
            // writer. Writing and flushing the same file at once is safe at
            // the system's level; the flush takes what was written before it.
            m_file.CFile::Flush();
        } catch (const CFileException& e) {
            strError = e.GetErrorMessage();
            if (strError.IsEmpty()) strError = "the flush failed";
        }
        lock.lock();
        if (!strError.IsEmpty()) {
            m_strError = strError;
            return;
        }
    }
}

bool CFlushBehind::Stop(CString* pstrError) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable()) m_thread.join();
    const std::lock_guard<std::mutex> lock(m_mutex);
    const bool bFlushed = m_strError.IsEmpty();
    if (!bFlushed && pstrError != nullptr) *pstrError = m_strError;
    m_strError.Empty();
    m_bRequested = false;
    m_bStopping = false;
    m_nSinceRequest = 0;
    return bFlushed;
}
