// CTime and CTimeSpan: calendar time in whole seconds.
//
// A CTime is a signed 64-bit count of seconds since 1970-01-01 00:00 UTC,
// built from and broken down into local date and time. The platform's CTime
// of this generation held 32 bits and so ended in January 2038; 64 bits hold
// every date the calendar functions can express, before 1970 included.
#pragma once

#include <cstdint>

#include "afxstr.h"

typedef std::int64_t __time64_t;

// The kernel's GetCurrentTime macro (the tick count) would rename the member.
#ifdef GetCurrentTime
#undef GetCurrentTime
#endif

class CORVANE_AFX_API CTimeSpan {
public:
    CTimeSpan() = default;
    explicit CTimeSpan(__time64_t time) : m_timeSpan(time) {}
    CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs);

    // Whole days, hours, ... of the span, each truncated toward zero.
    LONGLONG GetDays() const { return m_timeSpan / (24 * 3600); }
    LONGLONG GetTotalHours() const { return m_timeSpan / 3600; }
    LONGLONG GetTotalMinutes() const { return m_timeSpan / 60; }
    LONGLONG GetTotalSeconds() const { return m_timeSpan; }
    __time64_t GetTimeSpan() const { return m_timeSpan; }

    friend bool operator==(CTimeSpan a, CTimeSpan b) { return a.m_timeSpan == b.m_timeSpan; }
    friend auto operator<=>(CTimeSpan a, CTimeSpan b) { return a.m_timeSpan <=> b.m_timeSpan; }

private:
    __time64_t m_timeSpan = 0;
};

class CORVANE_AFX_API CTime {
public:
    CTime() = default;
    explicit CTime(__time64_t time) : m_time(time) {}
    // Local date and time. Values outside their usual ranges are carried over
    // as the C library's calendar does (month 13 is January of the next year,
    // day 0 the last day of the month before). nDST < 0: let the calendar
    // decide whether daylight saving time applies.
    CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);

    // Now, as the class library's clock tells it: the system's clock unless
    // another was installed (<corvane/timesource.h>).
    static CTime PASCAL GetCurrentTime();

    __time64_t GetTime() const { return m_time; }

    // Parts of the local date and time.
    int GetYear() const;
    int GetMonth() const;  // 1 to 12
    int GetDay() const;    // 1 to 31
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  // 1 = Sunday

    // The local date and time formatted with the C library's strftime.
    CString Format(LPCSTR pszFormat) const;

    CTimeSpan operator-(CTime time) const { return CTimeSpan(m_time - time.m_time); }
    CTime operator-(CTimeSpan span) const { return CTime(m_time - span.GetTimeSpan()); }
    CTime operator+(CTimeSpan span) const { return CTime(m_time + span.GetTimeSpan()); }
    CTime& operator+=(CTimeSpan span) {
        m_time += span.GetTimeSpan();
        return *this;
    }
    CTime& operator-=(CTimeSpan span) {
        m_time -= span.GetTimeSpan();
        return *this;
    }

    friend bool operator==(CTime a, CTime b) { return a.m_time == b.m_time; }
    friend auto operator<=>(CTime a, CTime b) { return a.m_time <=> b.m_time; }

private:
    __time64_t m_time = 0;
};
