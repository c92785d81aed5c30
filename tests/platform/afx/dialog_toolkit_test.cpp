// CDialog over the toolkit (Linux): what only the toolkit's windows have to
// get right: finding out that no display can be reached, making the toolkit's
// application object for one run only, the group box kept under the controls
// it frames, and a frame of fixed size.
#include <afxwin.h>

#include <QApplication>
#include <QGroupBox>
#include <QTest>

#include <cstdlib>

#include <gtest/gtest.h>

#include "modal_driver.h"
#include "range_dlg.h"

namespace {

using corvane::test::CRangeDlg;
using corvane::test::ModalDriver;
using corvane::test::TestApplication;

// Notes whether the toolkit's application object exists while it starts.
class CProbingDlg : public CRangeDlg {
public:
    bool m_bAppDuringInit = false;
    BOOL OnInitDialog() override {
        m_bAppDuringInit = QApplication::instance() != nullptr;
        return CRangeDlg::OnInitDialog();
    }
};

class DialogToolkitTest : public testing::Test {
protected:
    void SetUp() override { setenv("QT_QPA_PLATFORM", "offscreen", 1); }
    AFX_MAINTAIN_STATE2 m_state{AfxGetStaticModuleState()};  // the test program's module is current
};

TEST_F(DialogToolkitTest, WithoutADisplayTheDialogCannotBeCreated) {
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

TEST_F(DialogToolkitTest, MakesItsOwnApplicationObjectOnlyForTheRun) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    CProbingDlg dlg;
    dlg.m_endInInit = 7;
    EXPECT_EQ(dlg.DoModal(), 7);  // ended before it was shown
    EXPECT_TRUE(dlg.m_bAppDuringInit);
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
    // And again: a second run in the same process works the same.
    CProbingDlg again;
    again.m_endInInit = IDOK;
    EXPECT_EQ(again.DoModal(), IDOK);
}

TEST_F(DialogToolkitTest, TheGroupBoxLiesUnderItsControlsInAFixedFrame) {
    TestApplication app;
    CRangeDlg dlg;
    ModalDriver driver;
    driver.OnDialog([&](QWidget* w) {
        EXPECT_EQ(w->minimumSize(), w->maximumSize());  // a fixed frame
        auto* group = w->findChild<QGroupBox*>();
        QWidget* from = ModalDriver::Picker(w, IDC_RANGE_FROM);
        ASSERT_TRUE(group != nullptr && from != nullptr);
        EXPECT_LT(w->children().indexOf(group), w->children().indexOf(from));
        QTest::mouseClick(ModalDriver::Button(w, IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(driver.AllStepsRun());
}

}  // namespace
