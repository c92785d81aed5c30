// The dialog that the dialog tests run: two dates exchanged with the pickers
// of the template IDD_RANGE_TEST (fixtures/range_dialog.h), every command
// counted.
#pragma once

#include <afxdtctl.h>
#include <afxwin.h>

#include <optional>
#include <stdexcept>

#include "fixtures/range_dialog.h"

namespace corvane::test {

class CRangeDlg : public CDialog {
public:
    explicit CRangeDlg(CWnd* pParent = nullptr) : CDialog(IDD_RANGE_TEST, pParent) {}

    CTime m_timeFrom{CTime(2006, 1, 2, 0, 0, 0)};
    CTime m_timeTo{CTime(2006, 1, 31, 0, 0, 0)};
    int m_nInit = 0, m_nOK = 0, m_nCancel = 0;
    std::optional<int> m_endInInit;  // EndDialog right from OnInitDialog
    bool m_bThrowOnOK = false;

    BOOL OnInitDialog() override {
        ++m_nInit;
        CDialog::OnInitDialog();
        if (m_endInInit) EndDialog(*m_endInInit);
        return TRUE;
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        CDialog::DoDataExchange(pDX);
        DDX_DateTimeCtrl(pDX, IDC_RANGE_FROM, m_timeFrom);
        DDX_DateTimeCtrl(pDX, IDC_RANGE_TO, m_timeTo);
    }
    void OnOK() override {
        ++m_nOK;
        if (m_bThrowOnOK) throw std::runtime_error("refused");
        CDialog::OnOK();
    }
    void OnCancel() override {
        ++m_nCancel;
        CDialog::OnCancel();
    }
};

}  // namespace corvane::test
