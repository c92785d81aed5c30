// CDialog built from a template, run modally on the toolkit's offscreen
// platform and driven like a user would drive it.
#include <afxdtctl.h>
#include <afxwin.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

#include <cstdlib>
#include <optional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "modal_driver.h"

namespace {

using corvane::test::ModalDriver;
using corvane::test::TestApplication;

constexpr UINT IDD_TEST = 200;
constexpr int IDC_FROM = 300;
constexpr int IDC_TO = 301;

const AFX_DLGITEMTEMPLATE kItems[] = {
    {WC_BUTTON, IDOK, u"确定", 164, 42, 43, 16, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {DATETIMEPICK_CLASS, IDC_FROM, u"From", 34, 20, 70, 11,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | DTS_LONGDATEFORMAT},
    {DATETIMEPICK_CLASS, IDC_TO, u"To", 134, 20, 70, 11,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | DTS_LONGDATEFORMAT},
    {WC_STATIC, IDC_STATIC, u"开始:", 13, 21, 19, 8, WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT},
    {WC_BUTTON, IDC_STATIC, u"Range", 7, 7, 201, 31, WS_CHILD | WS_VISIBLE | BS_GROUPBOX},
};
const AFX_DLGTEMPLATE kDialogs[] = {
    {IDD_TEST, MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED),
     WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT, 0, 0, 214, 65, u"Test dialog", u"MS Sans Serif", 10,
     kItems, static_cast<int>(std::size(kItems))},
};
const AFX_RESOURCE_TABLE kResources = {kDialogs, static_cast<int>(std::size(kDialogs))};

// Two dates exchanged with the pickers; every command is counted.
class CRangeDlg : public CDialog {
public:
    explicit CRangeDlg(CWnd* pParent = nullptr) : CDialog(IDD_TEST, pParent) {}

    CTime m_timeFrom{CTime(2006, 1, 2, 0, 0, 0)};
    CTime m_timeTo{CTime(2006, 1, 31, 0, 0, 0)};
    int m_nInit = 0, m_nOK = 0, m_nCancel = 0;
    bool m_bAppDuringInit = false;
    std::optional<int> m_endInInit;  // EndDialog right from OnInitDialog
    bool m_bThrowOnOK = false;

    BOOL OnInitDialog() override {
        ++m_nInit;
        m_bAppDuringInit = QApplication::instance() != nullptr;
        CDialog::OnInitDialog();
        if (m_endInInit) EndDialog(*m_endInInit);
        return TRUE;
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        CDialog::DoDataExchange(pDX);
        DDX_DateTimeCtrl(pDX, IDC_FROM, m_timeFrom);
        DDX_DateTimeCtrl(pDX, IDC_TO, m_timeTo);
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

class DialogTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        AfxGetStaticModuleState()->m_pResources = &kResources;
    }
    void TearDown() override { AfxGetStaticModuleState()->m_pResources = nullptr; }
    AFX_MAINTAIN_STATE2 m_state{AfxGetStaticModuleState()};  // the test program's module is current
};

TEST_F(DialogTest, ExchangesDatesWithThePickersAndEndsWithOK) {
    TestApplication app;
    CRangeDlg dlg;
    QDate shownFrom, shownTo;
    ModalDriver driver;
    driver.OnDialog([&](QWidget* w) {
        shownFrom = ModalDriver::Picker(w, IDC_FROM)->date();
        shownTo = ModalDriver::Picker(w, IDC_TO)->date();
        ModalDriver::Picker(w, IDC_TO)->setDate(QDate(2006, 2, 28));
        QTest::mouseClick(ModalDriver::Button(w, IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(driver.AllStepsRun());
    EXPECT_EQ(shownFrom, QDate(2006, 1, 2));
    EXPECT_EQ(shownTo, QDate(2006, 1, 31));
    EXPECT_EQ(dlg.m_timeFrom, CTime(2006, 1, 2, 0, 0, 0));
    EXPECT_EQ(dlg.m_timeTo, CTime(2006, 2, 28, 0, 0, 0));
    EXPECT_EQ(dlg.m_nInit, 1);
    EXPECT_EQ(dlg.m_nOK, 1);
    EXPECT_EQ(dlg.m_hWnd, nullptr);  // the window is gone after the run
}

TEST_F(DialogTest, EnterIsTheDefaultButtonEscAndCloseAreTheCancelCommand) {
    TestApplication app;
    struct Case {
        const char* name;
        std::function<void(QWidget*)> act;
        int result;
    } cases[] = {
        {"Enter", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }, IDOK},
        {"Esc", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, IDCANCEL},
        {"close", [](QWidget* w) { w->close(); }, IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRangeDlg dlg;
        ModalDriver driver;
        driver.OnDialog(c.act);
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(dlg.m_nOK, c.result == IDOK ? 1 : 0);
        EXPECT_EQ(dlg.m_nCancel, c.result == IDCANCEL ? 1 : 0);
    }
}

TEST_F(DialogTest, ControlsFollowTheTemplate) {
    TestApplication app;
    CRangeDlg dlg;
    ModalDriver driver;
    driver.OnDialog([&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8("Test dialog"));
        EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(w->windowFlags() & Qt::WindowSystemMenuHint);
        EXPECT_EQ(w->minimumSize(), w->maximumSize());  // a fixed frame

        QPushButton* ok = ModalDriver::Button(w, IDOK);
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text(), QString::fromUtf8("确定"));
        EXPECT_TRUE(ok->isDefault());
        EXPECT_EQ(w->focusWidget(), ok);  // the first tab stop

        // Tab order: the template's order among the tab stops.
        QDateTimeEdit* from = ModalDriver::Picker(w, IDC_FROM);
        QDateTimeEdit* to = ModalDriver::Picker(w, IDC_TO);
        ASSERT_NE(from, nullptr);
        ASSERT_NE(to, nullptr);
        EXPECT_EQ(ModalDriver::TabOrder(w, ok), (std::vector<QWidget*>{ok, from, to}));
        EXPECT_TRUE(from->calendarPopup());
        EXPECT_EQ(from->windowTitle(), "From");

        // Dialog units: the same units for every control, so the template's
        // proportions hold: the pickers are 70 units wide, 100 units apart.
        EXPECT_EQ(from->width(), to->width());
        EXPECT_EQ(to->x() - from->x(), 100 * from->width() / 70);
        EXPECT_EQ(from->y(), to->y());
        EXPECT_EQ(w->width(), 214 * from->width() / 70);
        EXPECT_GT(ok->y(), from->y() + from->height());

        // The group box lies under the pickers it frames.
        auto* group = w->findChild<QGroupBox*>();
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->title(), "Range");
        EXPECT_LT(w->children().indexOf(group), w->children().indexOf(from));
        auto* label = w->findChild<QLabel*>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromUtf8("开始:"));
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(driver.AllStepsRun());
}

TEST_F(DialogTest, TheTemplateIsLookedUpInTheCurrentModuleOnly) {
    CRangeDlg dlg;
    AFX_MODULE_STATE otherModule;
    {
        AFX_MANAGE_STATE(&otherModule);
        EXPECT_EQ(dlg.DoModal(), -1);
    }
    CDialog unknown(IDD_TEST + 1);
    EXPECT_EQ(unknown.DoModal(), -1);
    EXPECT_EQ(dlg.m_nInit, 0);
}

TEST_F(DialogTest, WithoutADisplayTheDialogCannotBeCreated) {
    struct Case {
        const char* qpa;
        const char* display;
    } cases[] = {
        {nullptr, nullptr},             // nothing to show a window on
        {"no-such-platform", nullptr},  // a platform plugin that is not installed
        {nullptr, ":97"},               // an X display nobody serves
        {"xcb", ":97"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.qpa ? c.qpa : "-") << " " << (c.display ? c.display : "-"));
        c.qpa ? setenv("QT_QPA_PLATFORM", c.qpa, 1) : unsetenv("QT_QPA_PLATFORM");
        c.display ? setenv("DISPLAY", c.display, 1) : unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        CRangeDlg dlg;
        EXPECT_EQ(dlg.DoModal(), -1);
        EXPECT_EQ(dlg.m_nInit, 0);
        EXPECT_EQ(dlg.MessageBox("text"), 0);
        EXPECT_EQ(QCoreApplication::instance(), nullptr);
    }
}

TEST_F(DialogTest, MakesItsOwnApplicationObjectOnlyForTheRun) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    CRangeDlg dlg;
    dlg.m_endInInit = 7;
    EXPECT_EQ(dlg.DoModal(), 7);  // ended before it was shown
    EXPECT_TRUE(dlg.m_bAppDuringInit);
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
    // And again: a second run in the same process works the same.
    CRangeDlg again;
    again.m_endInInit = IDOK;
    EXPECT_EQ(again.DoModal(), IDOK);
}

TEST_F(DialogTest, AnExceptionInAHandlerLeavesTheRunAndIsThrownAgain) {
    TestApplication app;
    CRangeDlg dlg;
    dlg.m_bThrowOnOK = true;
    ModalDriver driver;
    driver.OnDialog([](QWidget* w) { QTest::mouseClick(ModalDriver::Button(w, IDOK), Qt::LeftButton); });
    EXPECT_THROW(dlg.DoModal(), std::runtime_error);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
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
        if (m_nAnswer == IDOK) CDialog::OnOK();
    }
};

TEST_F(DialogTest, MessageBoxIsModalOwnedByTheWindowAndAnswersTheButton) {
    TestApplication app;
    CAskingDlg dlg;
    QWidget* dialogWindow = nullptr;
    ModalDriver driver;
    driver
        .OnDialog([&](QWidget* w) {
            dialogWindow = w;
            QTest::mouseClick(ModalDriver::Button(w, IDOK), Qt::LeftButton);
        })
        .OnMessageBox([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            EXPECT_EQ(box->text(), QString::fromUtf8("请确认"));
            EXPECT_EQ(box->windowTitle(), QString::fromUtf8("提示"));
            EXPECT_EQ(box->icon(), QMessageBox::Information);
            EXPECT_EQ(box->parentWidget(), dialogWindow);
            box->button(QMessageBox::Cancel)->click();
        })
        .OnDialog([&](QWidget* w) {
            EXPECT_EQ(dlg.m_nAnswer, IDCANCEL);
            EXPECT_TRUE(w->isVisible());
            QTest::mouseClick(ModalDriver::Button(w, IDOK), Qt::LeftButton);
        })
        .OnMessageBox([](QWidget* w) { qobject_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click(); });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(driver.AllStepsRun());
    EXPECT_EQ(dlg.m_nAnswer, IDOK);
}

TEST_F(DialogTest, AfxMessageBoxIsOwnedByTheMainWindowAndTitledWithTheAppName) {
    TestApplication app;
    CWinApp theApp("Corvane test");
    CRangeDlg mainWindow;
    int answer = -1;
    ModalDriver driver;
    driver
        .OnDialog([&](QWidget* w) {
            theApp.m_pMainWnd = &mainWindow;
            answer = AfxMessageBox("\xCC\xE1\xCA\xBE", MB_YESNO | MB_ICONQUESTION);
            theApp.m_pMainWnd = nullptr;
            QTest::mouseClick(ModalDriver::Button(w, IDOK), Qt::LeftButton);
        })
        .OnMessageBox([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            EXPECT_EQ(box->windowTitle(), "Corvane test");
            EXPECT_EQ(box->text(), QString::fromUtf8("提示"));
            EXPECT_EQ(box->icon(), QMessageBox::Question);
            EXPECT_EQ(box->parentWidget(), reinterpret_cast<QWidget*>(mainWindow.m_hWnd));
            box->button(QMessageBox::No)->click();
        });
    EXPECT_EQ(mainWindow.DoModal(), IDOK);
    EXPECT_EQ(answer, IDNO);
}

}  // namespace
