// CTime over the C runtime's 64-bit calendar functions (_mktime64,
// _localtime64), whatever width its time_t has (32 bits on 32-bit Windows).
#include <ctime>
#include <vector>

#include "afxtime.h"

namespace {

__time64_t SystemClock() { return _time64(nullptr); }

AFX_TIME_SOURCE g_pfnTimeSource = nullptr;

std::tm LocalParts(__time64_t time) {
    // _localtime64 answers a buffer of the calling thread's own.
    const std::tm* pParts = _localtime64(&time);
    // Beyond what the calendar can break down: the parts stay zero.
    return pParts != nullptr ? *pParts : std::tm{};
}

}  // namespace

CTimeSpan::CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
    : m_timeSpan(nSecs + 60 * (nMins + 60 * (nHours + static_cast<__time64_t>(24) * lDays))) {}

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST) {
    std::tm parts{};
    parts.tm_year = nYear - 1900;
    parts.tm_mon = nMonth - 1;
    parts.tm_mday = nDay;
    parts.tm_hour = nHour;
    parts.tm_min = nMin;
    parts.tm_sec = nSec;
    parts.tm_isdst = nDST;
    // -1 both for an error and for one second before 1970; either way the
    // object holds -1.
    m_time = _mktime64(&parts);
}

CTime PASCAL CTime::GetCurrentTime() {
    AFX_TIME_SOURCE source = g_pfnTimeSource != nullptr ? g_pfnTimeSource : SystemClock;
    return CTime(source());
}

void AFXAPI AfxSetTimeSource(AFX_TIME_SOURCE pfnSource) { g_pfnTimeSource = pfnSource; }

int CTime::GetYear() const { return LocalParts(m_time).tm_year + 1900; }
int CTime::GetMonth() const { return LocalParts(m_time).tm_mon + 1; }
int CTime::GetDay() const { return LocalParts(m_time).tm_mday; }
int CTime::GetHour() const { return LocalParts(m_time).tm_hour; }
int CTime::GetMinute() const { return LocalParts(m_time).tm_min; }
int CTime::GetSecond() const { return LocalParts(m_time).tm_sec; }
int CTime::GetDayOfWeek() const { return LocalParts(m_time).tm_wday + 1; }

CString CTime::Format(LPCSTR pszFormat) const {
    if (pszFormat == nullptr || *pszFormat == '\0') return CString();
    std::tm parts = LocalParts(m_time);
    std::vector<char> buffer(128);
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::size_t length = std::strftime(buffer.data(), buffer.size(), pszFormat, &parts);
        if (length > 0) return CString(buffer.data(), static_cast<int>(length));
        buffer.resize(buffer.size() * 4);
    }
    return CString();
}
