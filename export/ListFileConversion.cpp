// ConvertListFile: the list read a piece at a time, pieces built on as many
// threads as pay, records delivered to the declaration file in order.
#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "ExportTrace.h"
#include "ListConversion.h"
#include "ListReader.h"

namespace {

// Threads that build pieces at once, the calling one included: the scan is
// the work; writing the declaration is one thread's at a time.
constexpr unsigned kMaxThreads = 4;

// Takes the records into the declaration file. The first write error ends
// the writing: the declaration is then not committed.
class CDeclarationBody : public IListRecordSink {
public:
    explicit CDeclarationBody(CDeclarationFile& file) : m_file(file) {}
    void OnRecords(const char* pRecords, std::size_t nLength) override {
        if (m_bFailed) return;
        try {
            m_file.Write(pRecords, nLength);
        } catch (const CFileException& e) {
            m_bFailed = true;
            m_strError = e.GetErrorMessage();
        }
    }
    bool Failed() const { return m_bFailed; }
    LPCSTR GetErrorText() const { return m_strError; }

private:
    CDeclarationFile& m_file;
    bool m_bFailed = false;
    CString m_strError;
};

// The order in which pieces are delivered: the thread that built piece n
// waits until the pieces before it were delivered. A failure anywhere stops
// every thread, and the first one's exception is kept for the caller.
class CDeliveryTurn {
public:
    // Waits for piece nSequence's turn; FALSE when the conversion stopped.
    bool WaitFor(std::size_t nSequence) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_turn.wait(lock, [&] { return m_bStopped || m_nNext == nSequence; });
        return !m_bStopped;
    }
    // The next piece's turn.
    void Done() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            ++m_nNext;
        }
        m_turn.notify_all();
    }
    void Stop(std::exception_ptr pFailure) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_pFailure) m_pFailure = std::move(pFailure);
            m_bStopped = true;
        }
        m_turn.notify_all();
    }
    std::exception_ptr Failure() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_pFailure;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_turn;
    std::size_t m_nNext = 0;
    bool m_bStopped = false;
    std::exception_ptr m_pFailure;
};

struct CONVERSION_RUN {
    CListReader& reader;
    CPieceConversion& conversion;
    CDeliveryTurn& turn;
    CDeclarationBody& body;
    CLineTally& tally;  // the pieces delivered, added up in turn
};

// One thread's part: pieces read, built and delivered until the list ends.
void ConvertPieces(CONVERSION_RUN& run) noexcept {
    try {
        auto buffer = std::make_unique_for_overwrite<char[]>(CListReader::kBufferSize);
        CListRecords records;
        CListReader::LIST_PIECE piece{};
        while (run.reader.Next(buffer.get(), piece)) {
            run.conversion.BuildLines(records, buffer.get(), piece.nLines);
            if (piece.nLastLine > 0)
                run.conversion.BuildLine(records, buffer.get() + piece.nLines, piece.nLastLine);
            if (!run.turn.WaitFor(piece.nSequence)) return;
            run.tally.Add(records.m_tally);
            run.conversion.Deliver(records, run.body);
            if (run.body.Failed()) {
                run.reader.Stop();  // nothing more can be written
                run.turn.Stop(nullptr);
                return;
            }
            run.turn.Done();
        }
    } catch (...) {
        run.reader.Stop();
        run.turn.Stop(std::current_exception());
    }
}

// How many threads convert a list of nLength bytes: one for a list of one
// piece, else nThreads, or for 0 one per core up to kMaxThreads.
unsigned ThreadsFor(ULONGLONG nLength, unsigned nThreads) {
    if (nLength <= CListReader::kPiece) return 1;
    if (nThreads > 0) return nThreads;
    return std::clamp(std::thread::hardware_concurrency(), 1U, kMaxThreads);
}

}  // namespace

BOOL ConvertListFile(LPCSTR lpszOutFile, LPCSTR lpszInFile, CPieceConversion& conversion, unsigned nThreads) {
    CFile list;
    CFileException error;
    if (!list.Open(lpszInFile, CFile::modeRead | CFile::shareExclusive, &error)) {
        ExportTrace("cannot open \"%s\": %s", TraceText(lpszInFile),
                    static_cast<LPCSTR>(error.GetErrorMessage()));
        return FALSE;
    }
    CDeclarationFile declaration(conversion.GetKind());
    if (!declaration.Create(lpszOutFile, TRUE)) {
        ExportTrace("cannot write the declaration \"%s\": %s", TraceText(lpszOutFile),
                    declaration.GetErrorText());
        return FALSE;
    }
    CDeclarationBody body(declaration);
    CListReader reader(list, conversion.GetShortenLine());
    CDeliveryTurn turn;
    CLineTally tally;
    CONVERSION_RUN run{reader, conversion, turn, body, tally};

    std::vector<std::thread> helpers;
    ULONGLONG nLength = 0;
    try {
        nLength = list.GetLength();
    } catch (const CFileException&) {
        nLength = 0;  // not a plain file: one thread reads it
    }
    const unsigned nAll = ThreadsFor(nLength, nThreads);
    helpers.reserve(nAll);  // so that adding a thread never fails for want of room while others run
    for (unsigned i = 1; i < nAll; ++i) {
        try {
            helpers.emplace_back(ConvertPieces, std::ref(run));
        } catch (const std::system_error&) {
            break;  // no more threads to be had: fewer do the work
        }
    }
    ConvertPieces(run);
    for (std::thread& helper : helpers) helper.join();
    ExportTrace("\"%s\": %s", TraceText(lpszInFile), static_cast<LPCSTR>(tally.Describe()));
    if (std::exception_ptr pFailure = turn.Failure()) std::rethrow_exception(pFailure);
    list.Close();
    if (body.Failed()) {
        ExportTrace("cannot write the declaration \"%s\": %s", TraceText(lpszOutFile), body.GetErrorText());
        return FALSE;
    }
    if (!declaration.Commit(conversion.GetPeriodDate())) {
        ExportTrace("cannot write the declaration \"%s\": %s", TraceText(lpszOutFile),
                    declaration.GetErrorText());
        return FALSE;
    }
    return TRUE;
}
