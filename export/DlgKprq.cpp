#include "DlgKprq.h"

#include "NumberText.h"

namespace {

// The leading decimal number of nCount bytes of lpsz from nFirst, 0 if none.
int LeadingNumber(LPCSTR lpsz, int nFirst, int nCount) {
    std::int32_t value = 0;
    return ReadLeadingInt32(lpsz + nFirst, static_cast<std::size_t>(nCount), &value) ? value : 0;
}

// Local midnight of the date that an eight-character text spells as
// YYYYMMDD. The parts are taken as they are: a month 13 or a day 32 carries
// over into the next year or month, a day 0 is the last day of the month
// before, and the pickers show the result (years before 1601 as 1 January
// 1601, the first day they can show).
CTime DateFromText(const CString& strDate) {
    return CTime(LeadingNumber(strDate, 0, 4), LeadingNumber(strDate, 4, 2), LeadingNumber(strDate, 6, 2), 0,
                 0, 0);
}

}  // namespace

CDlgKprq::CDlgKprq(CWnd* pParent) : CDialog(CDlgKprq::IDD, pParent) {}

CDlgKprq::~CDlgKprq() = default;

void CDlgKprq::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_DateTimeCtrl(pDX, IDC_KPRQ_START, m_timeStart);
    DDX_DateTimeCtrl(pDX, IDC_KPRQ_END, m_timeEnd);
}

BOOL CDlgKprq::OnInitDialog() {
    CDialog::OnInitDialog();

    // The month boundaries around now. They are counted in calendar days
    // (day 0 of a month is the last day of the month before), not in spans
    // of 24 hours: where clocks change for summer time, a day lasts 23 or 25
    // hours, and "first + 31 days" could still lie in the same month or
    // "first - 1 day" end an hour short of the previous day.
    CTime now = CTime::GetCurrentTime();
    CTime first(now.GetYear(), now.GetMonth(), 1, 0, 0, 0);
    CTime later(first.GetYear(), first.GetMonth(), 1 + 31, 0, 0, 0);
    CTime nextFirst(later.GetYear(), later.GetMonth(), 1, 0, 0, 0);
    CTime previousLast(first.GetYear(), first.GetMonth(), 0, 0, 0, 0);

    if (m_strStart.GetLength() == 8 && m_strEnd.GetLength() == 8) {
        m_timeStart = DateFromText(m_strStart);
        m_timeEnd = DateFromText(m_strEnd);
    } else {
        // Up to the 10th of a month the previous month is proposed, the
        // current one after that.
        if (now.GetDay() > 10) {
            m_timeStart = first;
            m_timeEnd = CTime(nextFirst.GetYear(), nextFirst.GetMonth(), 0, 0, 0, 0);
        } else {
            m_timeStart = CTime(previousLast.GetYear(), previousLast.GetMonth(), 1, 0, 0, 0);
            m_timeEnd = previousLast;
        }
        m_strStart = m_timeStart.Format("%Y%m%d");
        m_strEnd = m_timeEnd.Format("%Y%m%d");
    }

    UpdateData(FALSE);
    return TRUE;  // the focus goes to the first tab stop, the OK button
}

void CDlgKprq::OnOK() {
    UpdateData(TRUE);
    // Whole days, truncated toward zero. Across a change to summer time the
    // day before the start is only 23 hours away and truncates to 0 days, so
    // the calendar dates are compared too: an end date before the start date
    // is refused wherever the dialog runs.
    CTimeSpan span = m_timeEnd - m_timeStart;
    CString strStart = m_timeStart.Format("%Y%m%d");
    CString strEnd = m_timeEnd.Format("%Y%m%d");
    if (span.GetDays() < 0 || strEnd < strStart) {
        // "截至日期 应大于 开始日期" titled "提示", in the ANSI code page.
        MessageBox(
            "\xBD\xD8\xD6\xC1\xC8\xD5\xC6\xDA \xD3\xA6\xB4\xF3\xD3\xDA \xBF\xAA\xCA\xBC\xC8\xD5\xC6\xDA",
            "\xCC\xE1\xCA\xBE", MB_OK | MB_ICONINFORMATION);
        return;
    }
    m_strStart = strStart;
    m_strEnd = strEnd;
    CDialog::OnOK();
}

void CDlgKprq::OnCancel() {
    // Nothing: the dialog has no way out but OK.
}
