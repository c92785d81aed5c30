// CTime over the C library's local calendar, with 64-bit time_t.
#include <ctime>
#include <vector>

#include "afxtime.h"

static_assert(sizeof(std::time_t) == sizeof(__time64_t), "calendar time must be 64 bits wide");

namespace {

__time64_t SystemClock() { return static_cast<__time64_t>(std::time(nullptr)); }

AFX_TIME_SOURCE g_pfnTimeSource = nullptr;

std::tm LocalParts(__time64_t time) {
    std::time_t t = static_cast<std::time_t>(time);
    std::tm parts{};
    if (::localtime_r(&t, &parts) == nullptr) {
        // Beyond what the calendar can break down (a year past 2^31): the
        // parts stay zero rather than undefined.
        parts = std::tm{};
    }
    return parts;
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
    std::time_t t = std::mktime(&parts);
    // mktime answers -1 both for an error and for 1969-12-31 23:59:59 UTC;
    // either way -1 is what the object holds.
    m_time = static_cast<__time64_t>(t);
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
    // strftime answers 0 both when the buffer is too small and when the
    // output is empty; the buffer grows a few times before the latter is
    // taken for granted.
    std::vector<char> buffer(128);
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::size_t length = std::strftime(buffer.data(), buffer.size(), pszFormat, &parts);
        if (length > 0) return CString(buffer.data(), static_cast<int>(length));
        buffer.resize(buffer.size() * 4);
    }
    return CString();
}
