// The invoice-date dialog, run for real on the toolkit's offscreen platform
// with its template from the export library's resources.
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "Corvane.rc.h"
#include "DlgKprq.h"
#include "modal_driver.h"

namespace {

using corvane::test::ModalDriver;
using corvane::test::TestApplication;

__time64_t g_now = 0;
__time64_t FixedNow() { return g_now; }

class DlgKprqTest : public testing::Test {
protected:
    void SetUp() override {
        UseZone("Asia/Shanghai");
        AfxGetStaticModuleState()->m_pResources = &g_CorvaneResources;
        AfxSetTimeSource(FixedNow);
    }
    void TearDown() override {
        AfxSetTimeSource(nullptr);
        AfxGetStaticModuleState()->m_pResources = nullptr;
    }
    static void UseZone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }
    static void Today(int year, int month, int day) { g_now = CTime(year, month, day, 9, 30, 0).GetTime(); }

    static void ClickOK(QWidget* w) { QTest::mouseClick(ModalDriver::Button(w, IDOK), Qt::LeftButton); }
    static QDate Shown(QWidget* w, int id) { return ModalDriver::Picker(w, id)->date(); }

    // Runs the dialog on the two texts, records what the pickers show first,
    // and presses OK without a change.
    struct Run {
        int result;
        QDate shownStart, shownEnd;
        std::string start, end;
    };
    static Run RunUnchanged(const char* start, const char* end) {
        CDlgKprq dlg;
        dlg.m_strStart = start;
        dlg.m_strEnd = end;
        Run run{};
        ModalDriver driver;
        driver.OnDialog([&](QWidget* w) {
            run.shownStart = Shown(w, IDC_KPRQ_START);
            run.shownEnd = Shown(w, IDC_KPRQ_END);
            ClickOK(w);
        });
        run.result = dlg.DoModal();
        run.start = static_cast<LPCSTR>(dlg.m_strStart);
        run.end = static_cast<LPCSTR>(dlg.m_strEnd);
        return run;
    }

    AFX_MAINTAIN_STATE2 m_state{AfxGetStaticModuleState()};
};

TEST_F(DlgKprqTest, ProposesAWholeMonthWhenTheTextsAreNotEightCharacters) {
    TestApplication app;
    struct Case {
        int year, month, day;
        const char* start;
        const char* end;
        const char* proposedStart;
        const char* proposedEnd;
    } cases[] = {
        {2006, 3, 10, "", "", "20060201", "20060228"},                 // up to the 10th: the previous month
        {2006, 3, 11, "", "", "20060301", "20060331"},                 // after it: the current month
        {2006, 1, 5, "", "", "20051201", "20051231"},                  // across the turn of the year
        {2004, 3, 5, "", "", "20040201", "20040229"},                  // a leap year
        {2006, 3, 11, "2006011", "20060131", "20060301", "20060331"},  // seven characters
        {2006, 3, 11, "20060101", "200601310", "20060301", "20060331"},
        {2040, 12, 31, "", "", "20401201", "20401231"},  // past early 2038
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " " << c.start);
        Today(c.year, c.month, c.day);
        Run run = RunUnchanged(c.start, c.end);
        EXPECT_EQ(run.result, IDOK);
        EXPECT_EQ(run.shownStart.toString("yyyyMMdd").toStdString(), c.proposedStart);
        EXPECT_EQ(run.shownEnd.toString("yyyyMMdd").toStdString(), c.proposedEnd);
        EXPECT_EQ(run.start, c.proposedStart);
        EXPECT_EQ(run.end, c.proposedEnd);
    }
}

TEST_F(DlgKprqTest, ShowsEightCharacterTextsAsTheyAreAndGivesThemBackOnOK) {
    TestApplication app;
    Today(2006, 3, 11);
    Run run = RunUnchanged("20060101", "20060131");
    EXPECT_EQ(run.shownStart, QDate(2006, 1, 1));
    EXPECT_EQ(run.shownEnd, QDate(2006, 1, 31));
    EXPECT_EQ(run.start, "20060101");
    EXPECT_EQ(run.end, "20060131");

    Run sameDay = RunUnchanged("20060115", "20060115");  // an end equal to the start is accepted
    EXPECT_EQ(sameDay.result, IDOK);
    EXPECT_EQ(sameDay.start, "20060115");
    EXPECT_EQ(sameDay.end, "20060115");
}

TEST_F(DlgKprqTest, TextsThatAreNoCalendarDateCarryOverOrShowTheFirstDay) {
    TestApplication app;
    struct Case {
        const char* start;
        const char* end;
        const char* confirmedStart;
        const char* confirmedEnd;
    } cases[] = {
        {"20061301", "20070132", "20070101", "20070201"},  // month 13, day 32 carry over
        {"20060300", "2006+3+1", "20060228", "20060301"},  // day 0; a sign before a number
        {"abcdefgh", "00000000", "16010101", "16010101"},  // no year: the pickers' first day
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        Run run = RunUnchanged(c.start, c.end);
        EXPECT_EQ(run.start, c.confirmedStart);
        EXPECT_EQ(run.end, c.confirmedEnd);
    }
}

TEST_F(DlgKprqTest, AnEndBeforeTheStartIsRefusedUntilCorrected) {
    TestApplication app;
    CDlgKprq dlg;
    dlg.m_strStart = "20060110";
    dlg.m_strEnd = "20060109";
    QWidget* dialogWindow = nullptr;
    ModalDriver driver;
    driver
        .OnDialog([&](QWidget* w) {
            dialogWindow = w;
            ClickOK(w);
        })
        .OnMessageBox([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            EXPECT_EQ(box->text(), QString::fromUtf8("截至日期 应大于 开始日期"));
            EXPECT_EQ(box->windowTitle(), QString::fromUtf8("提示"));
            EXPECT_EQ(box->icon(), QMessageBox::Information);
            EXPECT_EQ(box->buttons().size(), 1);
            EXPECT_NE(box->button(QMessageBox::Ok), nullptr);
            EXPECT_EQ(box->parentWidget(), dialogWindow);
            box->button(QMessageBox::Ok)->click();
        })
        .OnDialog([&](QWidget* w) {
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(std::string(dlg.m_strStart), "20060110");  // the texts are not changed
            EXPECT_EQ(std::string(dlg.m_strEnd), "20060109");
            ModalDriver::Picker(w, IDC_KPRQ_END)->setDate(QDate(2006, 1, 20));
            QTest::keyClick(w, Qt::Key_Return);  // Enter: OK is the default button
        });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(driver.AllStepsRun());
    EXPECT_EQ(std::string(dlg.m_strStart), "20060110");
    EXPECT_EQ(std::string(dlg.m_strEnd), "20060120");
}

TEST_F(DlgKprqTest, EscAndACloseRequestLeaveTheDialogOpen) {
    TestApplication app;
    CDlgKprq dlg;
    dlg.m_strStart = "20060101";
    dlg.m_strEnd = "20060131";
    ModalDriver driver;
    driver.OnDialog([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); })
        .OnDialog([](QWidget* w) {
            EXPECT_TRUE(w->isVisible());
            EXPECT_FALSE(w->close());  // the close request is refused
        })
        .OnDialog([&](QWidget* w) {
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(std::string(dlg.m_strStart), "20060101");
            ClickOK(w);
        });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(driver.AllStepsRun());
    EXPECT_EQ(std::string(dlg.m_strEnd), "20060131");
}

TEST_F(DlgKprqTest, TheTemplateGivesSixControlsInDialogUnits) {
    TestApplication app;
    CDlgKprq dlg;
    ModalDriver driver;
    driver.OnDialog([](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8("请选择"));
        EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(w->windowFlags() & Qt::WindowSystemMenuHint);

        // Dialog units from the dialog font's metrics.
        QFontMetrics metrics(w->font());
        int baseX =
            (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
        int baseY = metrics.height();
        auto rect = [&](int x, int y, int cx, int cy) {
            return QRect((x * baseX + 2) / 4, (y * baseY + 4) / 8, (cx * baseX + 2) / 4,
                         (cy * baseY + 4) / 8);
        };
        EXPECT_EQ(w->size(), rect(0, 0, 214, 65).size());

        QPushButton* ok = ModalDriver::Button(w, IDOK);
        QDateTimeEdit* start = ModalDriver::Picker(w, IDC_KPRQ_START);
        QDateTimeEdit* end = ModalDriver::Picker(w, IDC_KPRQ_END);
        ASSERT_TRUE(ok && start && end);
        EXPECT_EQ(ok->text(), QString::fromUtf8("确定"));
        EXPECT_TRUE(ok->isDefault());
        EXPECT_EQ(ok->geometry(), rect(164, 42, 43, 16));
        EXPECT_EQ(start->geometry(), rect(34, 20, 70, 11));
        EXPECT_EQ(end->geometry(), rect(134, 20, 70, 11));
        for (QDateTimeEdit* picker : {start, end}) {
            EXPECT_TRUE(picker->calendarPopup());
            EXPECT_EQ(picker->displayFormat(), QLocale().dateFormat(QLocale::LongFormat));
            EXPECT_EQ(picker->windowTitle(), "DateTimePicker2");
        }

        QList<QLabel*> labels = w->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        ASSERT_EQ(labels.size(), 2);
        EXPECT_EQ(labels[0]->text(), QString::fromUtf8("开始:"));
        EXPECT_EQ(labels[0]->geometry(), rect(13, 21, 19, 8));
        EXPECT_EQ(labels[1]->text(), QString::fromUtf8("截止:"));
        EXPECT_EQ(labels[1]->geometry(), rect(115, 21, 19, 8));
        auto* group = w->findChild<QGroupBox*>();
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->title(), QString::fromUtf8("开票日期"));
        EXPECT_EQ(group->geometry(), rect(7, 7, 201, 31));

        EXPECT_EQ(ModalDriver::TabOrder(w, ok), (std::vector<QWidget*>{ok, start, end}));
        EXPECT_EQ(w->focusWidget(), ok);
        ClickOK(w);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(driver.AllStepsRun());
}

TEST_F(DlgKprqTest, ChinesePickersShowThePlatformsLongDateWhole) {
    TestApplication app;
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    CDlgKprq dlg;
    dlg.m_strStart = "20060101";
    dlg.m_strEnd = "20061231";  // the widest date of the year
    ModalDriver driver;
    driver.OnDialog([](QWidget* w) {
        for (const auto& [id, text] :
             {std::pair{IDC_KPRQ_START, "2006年1月1日"}, {IDC_KPRQ_END, "2006年12月31日"}}) {
            QDateTimeEdit* picker = ModalDriver::Picker(w, id);
            ASSERT_NE(picker, nullptr);
            EXPECT_EQ(picker->displayFormat(), QString::fromUtf8("yyyy年M月d日"));
            auto* edit = picker->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->text(), QString::fromUtf8(text));
            // The text fits the picker the template sizes at 70 dialog units.
            EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->text()), edit->contentsRect().width())
                << text << " in " << edit->contentsRect().width() << " pixels";
        }
        ClickOK(w);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    QLocale::setDefault(previous);
}

TEST_F(DlgKprqTest, TheTemplateIsFoundOnlyWhileTheLibrarysModuleIsCurrent) {
    AFX_MODULE_STATE callerModule;  // a program without this template
    AFX_MANAGE_STATE(&callerModule);
    CDlgKprq dlg;
    dlg.m_strStart = "";
    dlg.m_strEnd = "20060131";
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_EQ(std::string(dlg.m_strStart), "");  // no initialisation ran
    EXPECT_EQ(std::string(dlg.m_strEnd), "20060131");
}

// Where clocks change for summer time, days of 23 and 25 hours must not
// shift the proposal or let a reversed range through.
TEST_F(DlgKprqTest, SummerTimeChangesDoNotShiftMonthsOrLetAReversedRangeThrough) {
    TestApplication app;
    UseZone("Europe/Berlin");
    struct Case {
        int year, month, day;
        const char* start;
        const char* end;
    } cases[] = {
        {2006, 10, 15, "20061001", "20061031"},  // first + 31 x 24 h is still 31 October
        {2024, 4, 5, "20240301", "20240331"},    // 1 April - 24 h is 30 March, 23:00
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        Today(c.year, c.month, c.day);
        Run run = RunUnchanged("", "");
        EXPECT_EQ(run.start, c.start);
        EXPECT_EQ(run.end, c.end);
    }

    // 26 March 2006 is 23 hours before 27 March: still the day before.
    CDlgKprq dlg;
    dlg.m_strStart = "20060327";
    dlg.m_strEnd = "20060326";
    ModalDriver driver;
    driver.OnDialog(ClickOK)
        .OnMessageBox([](QWidget* w) { qobject_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click(); })
        .OnDialog([](QWidget* w) {
            ModalDriver::Picker(w, IDC_KPRQ_END)->setDate(QDate(2006, 3, 27));
            ClickOK(w);
        });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(driver.AllStepsRun());
    EXPECT_EQ(std::string(dlg.m_strEnd), "20060327");
}

}  // namespace
