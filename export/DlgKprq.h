// CDlgKprq: the invoice-date (开票日期) dialog. The user confirms or changes
// the range of invoice dates that ChangXiaoTaxDb keeps; the dialog cannot be
// cancelled, and an end date before the start date is refused.
//
// Set m_strStart and m_strEnd to the proposed range (YYYYMMDD), run DoModal,
// read the confirmed range back from the same two texts.
#pragma once

#include <afxdtctl.h>
#include <afxwin.h>

#include "resource.h"

class CDlgKprq : public CDialog {
public:
    explicit CDlgKprq(CWnd* pParent = nullptr);

    enum { IDD = IDD_KPRQ };
    CString m_strStart;  // start of the range, YYYYMMDD
    CString m_strEnd;    // end of the range, YYYYMMDD
    CTime m_timeStart;   // exchanged with the picker IDC_KPRQ_START
    CTime m_timeEnd;     // exchanged with the picker IDC_KPRQ_END

    ~CDlgKprq() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
};
