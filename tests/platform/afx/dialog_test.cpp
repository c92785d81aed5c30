// CDialog built from a template among the test program's resources, run
// modally and driven like a user would drive it: on Linux the toolkit's
// offscreen windows, on Windows the dialog manager's.
#include <afxwin.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog_user.h"
#include "range_dlg.h"
#include "test_env.h"

namespace {

using corvane::test::CRangeDlg;
using corvane::test::DialogUser;
using corvane::test::PickerDate;
using corvane::test::Sorted;
using corvane::test::SortedShapesOf;
using corvane::test::UserWindow;

class DialogTest : public testing::Test {
protected:
    // A test of the toolkit's dialogs may have taken its platform away.
    void SetUp() override { corvane::test::SetEnv("QT_QPA_PLATFORM", "offscreen"); }
    // This lives for the whole test, so every DoModal in it looks up the template in this
    // program's module unless a scope switches state.
    AFX_MAINTAIN_STATE2 m_state{AfxGetStaticModuleState()};  // the test program's module is current
};

// The pickers show the dialog's starting times, 2 and 31 January 2006, because data is exchanged
// into the controls at start. OK exchanges it back, so m_timeTo takes the 28 February set by the
// step while m_timeFrom keeps its value.
TEST_F(DialogTest, ExchangesDatesWithThePickersAndEndsWithOK) {
    CRangeDlg dlg;
    PickerDate shownFrom, shownTo;
    DialogUser user;
    user.OnDialog([&](UserWindow& w) {
        shownFrom = w.Date(IDC_RANGE_FROM);
        shownTo = w.Date(IDC_RANGE_TO);
        w.SetDate(IDC_RANGE_TO, {2006, 2, 28});
        w.Click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // This fails if the dialog ended before the queued step ran, in which case the shown dates
    // would be left unset.
    EXPECT_TRUE(user.AllStepsRun());
    EXPECT_EQ(shownFrom, (PickerDate{2006, 1, 2}));
    EXPECT_EQ(shownTo, (PickerDate{2006, 1, 31}));
    EXPECT_EQ(dlg.m_timeFrom, CTime(2006, 1, 2, 0, 0, 0));
    EXPECT_EQ(dlg.m_timeTo, CTime(2006, 2, 28, 0, 0, 0));
    EXPECT_EQ(dlg.m_nInit, 1);
    EXPECT_EQ(dlg.m_nOK, 1);
    EXPECT_EQ(dlg.m_hWnd, nullptr);  // the window is gone after the run
}

// Enter reaches OnOK through the default button, while Esc and the close request both reach
// OnCancel. The counters check that exactly one handler ran in each case.
TEST_F(DialogTest, EnterIsTheDefaultButtonEscAndCloseAreTheCancelCommand) {
    struct Case {
        const char* name;
        std::function<void(UserWindow&)> act;
        int result;
    } cases[] = {
        {"Enter", [](UserWindow& w) { w.PressEnter(); }, IDOK},
        {"Esc", [](UserWindow& w) { w.PressEsc(); }, IDCANCEL},
        {"close", [](UserWindow& w) { w.RequestClose(); }, IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRangeDlg dlg;
        DialogUser user;
        user.OnDialog(c.act);
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(dlg.m_nOK, c.result == IDOK ? 1 : 0);
        EXPECT_EQ(dlg.m_nCancel, c.result == IDCANCEL ? 1 : 0);
    }
}

TEST_F(DialogTest, ControlsFollowTheTemplate) {
    CRangeDlg dlg;
    DialogUser user;
    user.OnDialog([&](UserWindow& w) {
        EXPECT_EQ(w.Title(), "Test dialog");
        EXPECT_FALSE(w.HasCloseBox());
        // Sizes are compared in the template's dialog units through DialogUnits, so the check
        // holds whatever pixel size the font gives.
        EXPECT_EQ(w.ClientRect(), w.DialogUnits(0, 0, 214, 65));

        // Both sides are sorted, so creation order does not matter. The framed Range box is a
        // Button control that shares IDC_STATIC with the label.
        EXPECT_EQ(SortedShapesOf(w.Controls()),
                  Sorted({
                      {"Button", IDOK, "确定", w.DialogUnits(164, 42, 43, 16)},
                      {"SysDateTimePick32", IDC_RANGE_FROM, "", w.DialogUnits(34, 20, 70, 11)},
                      {"SysDateTimePick32", IDC_RANGE_TO, "", w.DialogUnits(134, 20, 70, 11)},
                      {"Static", IDC_STATIC, "开始:", w.DialogUnits(13, 21, 19, 8)},
                      {"Button", IDC_STATIC, "Range", w.DialogUnits(7, 7, 201, 31)},
                  }));

        EXPECT_TRUE(w.IsDefaultButton(IDOK));
        EXPECT_TRUE(w.ShowsLongDateWithCalendar(IDC_RANGE_FROM));
        EXPECT_EQ(w.FocusedId(), IDOK);  // the first tab stop
        // Only OK and the two pickers are tab stops; the label and the frame are skipped.
        EXPECT_EQ(w.TabOrder(), (std::vector<int>{IDOK, IDC_RANGE_FROM, IDC_RANGE_TO}));
        w.Click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(user.AllStepsRun());
}

TEST_F(DialogTest, TheTemplateIsLookedUpInTheCurrentModuleOnly) {
    CRangeDlg dlg;
    AFX_MODULE_STATE otherModule;
    {
        AFX_MANAGE_STATE(&otherModule);
        // The template is found only in the module state that is current, so under a fresh
        // AFX_MODULE_STATE DoModal fails with -1.
        EXPECT_EQ(dlg.DoModal(), -1);
    }
    CDialog unknown(IDD_RANGE_TEST + 1);
    // An id one past IDD_RANGE_TEST is not found even in this module.
    EXPECT_EQ(unknown.DoModal(), -1);
    EXPECT_EQ(dlg.m_nInit, 0);
}

TEST_F(DialogTest, EndDialogInOnInitDialogEndsTheRunBeforeItIsShown) {
    CRangeDlg dlg;
    dlg.m_endInInit = 7;
    // EndDialog inside OnInitDialog makes DoModal return that code at once, so no queued step is
    // needed and none could run.
    EXPECT_EQ(dlg.DoModal(), 7);
    EXPECT_EQ(dlg.m_nInit, 1);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(DialogTest, AnExceptionInAHandlerLeavesTheRunAndIsThrownAgain) {
    CRangeDlg dlg;
    dlg.m_bThrowOnOK = true;
    DialogUser user;
    user.OnDialog([](UserWindow& w) { w.Click(IDOK); });
    // The exception escapes DoModal only after the window is torn down. An m_nOK of 1 shows that
    // OnOK ran before throwing.
    EXPECT_THROW(dlg.DoModal(), std::runtime_error);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_EQ(dlg.m_nOK, 1);
}

// A dialog whose OK asks first, in a message box owned by the dialog.
class CAskingDlg : public CRangeDlg {
public:
    int m_nAnswer = -1;

protected:
    void OnOK() override {
        // "提示" (Notice) and "请确认" (please confirm), in the ANSI code page.
        m_nAnswer =
            MessageBox("\xC7\xEB\xC8\xB7\xC8\xCF", "\xCC\xE1\xCA\xBE", MB_OKCANCEL | MB_ICONINFORMATION);
        // Any answer but OK skips CDialog::OnOK, so the dialog stays open for another try.
        if (m_nAnswer == IDOK) CDialog::OnOK();
    }
};

// The first OK is answered Cancel and the dialog stays open. The second is answered OK, so DoModal
// returns IDOK and m_nAnswer ends as IDOK.
TEST_F(DialogTest, MessageBoxIsModalOwnedByTheWindowAndAnswersTheButton) {
    CAskingDlg dlg;
    std::vector<UserWindow> dialog;
    DialogUser user;
    user.OnDialog([&](UserWindow& w) {
            dialog.push_back(w);
            w.Click(IDOK);
        })
        .OnMessageBox([&](UserWindow& box) {
            EXPECT_EQ(box.Text(), "请确认");
            EXPECT_EQ(box.Title(), "提示");
            EXPECT_EQ(box.Icon(), static_cast<unsigned>(MB_ICONINFORMATION));
            std::vector<int> buttons = box.Buttons();
            std::sort(buttons.begin(), buttons.end());
            EXPECT_EQ(buttons, (std::vector<int>{IDOK, IDCANCEL}));
            // This stops the step before indexing if the dialog step has not recorded its window.
            ASSERT_EQ(dialog.size(), 1u);
            EXPECT_TRUE(box.IsOwnedBy(dialog[0]));
            box.Click(IDCANCEL);
        })
        .OnDialog([&](UserWindow& w) {
            EXPECT_EQ(dlg.m_nAnswer, IDCANCEL);
            EXPECT_TRUE(w.IsVisible());
            w.Click(IDOK);
        })
        .OnMessageBox([](UserWindow& box) { box.Click(IDOK); });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(user.AllStepsRun());
    EXPECT_EQ(dlg.m_nAnswer, IDOK);
}

// A dialog that is the application's main window while its OK asks.
class CMainAskingDlg : public CRangeDlg {
public:
    int m_nAnswer = -1;

protected:
    void OnOK() override {
        // The dialog is made the main window only for this call, so AfxMessageBox takes it as
        // owner. It is then cleared before the dialog ends.
        AfxGetApp()->m_pMainWnd = this;
        m_nAnswer = AfxMessageBox("\xCC\xE1\xCA\xBE", MB_YESNO | MB_ICONQUESTION);  // "提示"
        AfxGetApp()->m_pMainWnd = nullptr;
        // This ends with OK whatever the answer, so DoModal gives IDOK while m_nAnswer keeps IDNO.
        CDialog::OnOK();
    }
};

TEST_F(DialogTest, AfxMessageBoxIsOwnedByTheMainWindowAndTitledWithTheAppName) {
    // The name given here is the title that the message box step expects.
    CWinApp theApp("Corvane test");
    CMainAskingDlg dlg;
    std::vector<UserWindow> dialog;
    DialogUser user;
    user.OnDialog([&](UserWindow& w) {
            dialog.push_back(w);
            w.Click(IDOK);
        })
        .OnMessageBox([&](UserWindow& box) {
            EXPECT_EQ(box.Title(), "Corvane test");
            EXPECT_EQ(box.Text(), "提示");
            EXPECT_EQ(box.Icon(), static_cast<unsigned>(MB_ICONQUESTION));
            ASSERT_EQ(dialog.size(), 1u);
            EXPECT_TRUE(box.IsOwnedBy(dialog[0]));
            box.Click(IDNO);
        });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(user.AllStepsRun());
    EXPECT_EQ(dlg.m_nAnswer, IDNO);
}

}  // namespace
