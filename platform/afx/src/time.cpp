// CTime and CTimeSpan over the platform's local calendar (port.h).
#include <ctime>
#include <vector>

#include <corvane/timesource.h>

#include "afxtime.h"
#include "port.h"

namespace {

AFX_TIME_SOURCE g_pfnTimeSource = nullptr;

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
    m_time = AfxCalendarFromLocalParts(parts);
}

CTime PASCAL CTime::GetCurrentTime() {
    return CTime(g_pfnTimeSource != nullptr ? g_pfnTimeSource() : AfxCalendarNow());
}

void AFXAPI AfxSetTimeSource(AFX_TIME_SOURCE pfnSource) { g_pfnTimeSource = pfnSource; }

int CTime::GetYear() const { return AfxCalendarLocalParts(m_time).tm_year + 1900; }
int CTime::GetMonth() const { return AfxCalendarLocalParts(m_time).tm_mon + 1; }
int CTime::GetDay() const { return AfxCalendarLocalParts(m_time).tm_mday; }
int CTime::GetHour() const { return AfxCalendarLocalParts(m_time).tm_hour; }
int CTime::GetMinute() const { return AfxCalendarLocalParts(m_time).tm_min; }
int CTime::GetSecond() const { return AfxCalendarLocalParts(m_time).tm_sec; }
int CTime::GetDayOfWeek() const { return AfxCalendarLocalParts(m_time).tm_wday + 1; }

CString CTime::Format(LPCSTR pszFormat) const {
    if (pszFormat == nullptr || *pszFormat == '\0') return CString();
    std::tm parts = AfxCalendarLocalParts(m_time);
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
