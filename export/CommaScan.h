// The comma text's scan of many lines at once, for the conversion that
// builds a record of each line as it is found: one pass over the bytes, whose
// separators and line ends are classified a block at a time for all lines
// together (BlockLines.h), the comma being one more separator.
#pragma once

#include <cstddef>

#include "BlockLines.h"
#include "CommaText.h"

// The fields of one line, taken from its runs as they come in (LineRuns):
// a run for each of the seven texts, then the run the integer starts. A run
// longer than its field takes stops the scan, as does the integer's run.
class CommaLineFields {
public:
    CommaLineFields(const char* pText, COMMA_SPANS& spans) : pText_(pText), spans_(spans) {}

    bool Open() const { return nRun_ < nLimit_; }
    void TakeRun(std::size_t nStart, std::size_t nEnd) {
        const std::size_t n = nEnd - nStart;
        if (nRun_ == COMMA_TEXT_FIELDS) {
            pInteger_ = pText_ + nStart;
            nInteger_ = n;
            nRun_ = nLimit_ = COMMA_TEXT_FIELDS + 1;
            return;
        }
        if (n > static_cast<std::size_t>(g_nCommaFieldMax[nRun_])) {
            bTooLong_ = true;
            nLimit_ = nRun_;
            return;
        }
        spans_.pField[nRun_] = pText_ + nStart;
        spans_.nLength[nRun_] = static_cast<int>(n);
        ++nRun_;
    }
    void Close() { nLimit_ = nRun_; }
    void Reset() {
        nRun_ = 0;
        nLimit_ = COMMA_TEXT_FIELDS + 1;
        bTooLong_ = false;
    }

    // Whether the line has all eight fields; the spans say why not when it
    // has not. The integer is an optional sign and at least one digit: only
    // its sign is kept, "-0" being zero.
    bool Finish() {
        spans_.bTooLong = bTooLong_;
        spans_.nFieldsRead = static_cast<int>(nRun_ < COMMA_TEXT_FIELDS ? nRun_ : COMMA_TEXT_FIELDS);
        if (nRun_ <= COMMA_TEXT_FIELDS) return false;
        const char* p = pInteger_;
        const char* end = p + nInteger_;
        const char* digits = *p == '-' || *p == '+' ? p + 1 : p;
        if (digits == end || !IsDecimalDigit(*digits)) return false;
        bool zero = true;
        for (const char* d = digits; d < end && IsDecimalDigit(*d); ++d) zero = zero && *d == '0';
        spans_.bNegative = *p == '-' && !zero;
        return true;
    }

private:
    const char* pText_;
    COMMA_SPANS& spans_;
    std::size_t nRun_ = 0;
    std::size_t nLimit_ = COMMA_TEXT_FIELDS + 1;
    bool bTooLong_ = false;
    const char* pInteger_ = nullptr;
    std::size_t nInteger_ = 0;
};

// The block classification with the comma as a separator, at the widest
// vectors the processor has.
ClassifyBlocksFn CommaClassification();

// Scans the complete lines of the nLength bytes at pText, followed by at
// least LIST_LINE_SLACK readable bytes: every line that ends in LF goes in
// order to onLine(bRow, spans), with what ScanPaddedCommaLine finds in it.
// Answers the number of bytes taken, up to and including the last LF.
template <class OnLine>
std::size_t ScanPaddedCommaLines(const char* pText, std::size_t nLength, OnLine onLine) {
    COMMA_SPANS spans;
    CommaLineFields line(pText, spans);
    return ScanBlockLines(pText, nLength, CommaClassification(), line,
                          [&] { onLine(line.Finish() ? TRUE : FALSE, spans); });
}
