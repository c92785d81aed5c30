// The invoice-date dialog, run for real with its template from the export
// library's resources (linked into this test program), driven by a user at
// the screen: on Linux the toolkit's offscreen windows, on Windows the
// dialog manager's.
#include <cstdio>
#include <string>
#include <vector>

#include <corvane/timesource.h>
#include <gtest/gtest.h>

#include "DlgKprq.h"
#include "dialog_user.h"
#include "test_env.h"

namespace {

using corvane::test::DialogUser;
using corvane::test::PickerDate;
using corvane::test::Sorted;
using corvane::test::SortedShapesOf;
using corvane::test::UserWindow;

// A zone without summer time, and one with it (in the Windows C runtime's
// form: names and offsets, and its own rules for summer time), and the day
// whose clocks go forward in 2006 there.
#if defined(_WIN32)
const char kChinaZone[] = "CST-8";
const char kBerlinZone[] = "CET-1CEST";
const char kShortDay[] = "20060402";
#else
const char kChinaZone[] = "Asia/Shanghai";
const char kBerlinZone[] = "Europe/Berlin";
const char kShortDay[] = "20060326";
#endif

__time64_t g_now = 0;
__time64_t FixedNow() { return g_now; }

// The calendar day after a YYYYMMDD text, as a picker date.
PickerDate NextDay(const char* yyyymmdd) {
    const std::string text = yyyymmdd;
    const CTime next(std::stoi(text.substr(0, 4)), std::stoi(text.substr(4, 2)),
                     std::stoi(text.substr(6, 2)) + 1, 0, 0, 0);
    return {next.GetYear(), next.GetMonth(), next.GetDay()};
}

std::string Yyyymmdd(PickerDate date) {
    char sz[16];
    std::snprintf(sz, sizeof sz, "%04d%02d%02d", date.year, date.month, date.day);
    return sz;
}

class DlgKprqTest : public testing::Test {
protected:
    void SetUp() override {
        corvane::test::UseTimeZone(kChinaZone);
        AfxSetTimeSource(FixedNow);
    }
    void TearDown() override { AfxSetTimeSource(nullptr); }
    static void Today(int year, int month, int day) { g_now = CTime(year, month, day, 9, 30, 0).GetTime(); }

    // Runs the dialog on the two texts, records what the pickers show first,
    // and presses OK without a change.
    struct Run {
        int result;
        std::string shownStart, shownEnd;
        std::string start, end;
    };
    static Run RunUnchanged(const char* start, const char* end) {
        CDlgKprq dlg;
        dlg.m_strStart = start;
        dlg.m_strEnd = end;
        Run run{};
        DialogUser user;
        user.OnDialog([&](UserWindow& w) {
            run.shownStart = Yyyymmdd(w.Date(IDC_KPRQ_START));
            run.shownEnd = Yyyymmdd(w.Date(IDC_KPRQ_END));
            w.Click(IDOK);
        });
        run.result = dlg.DoModal();
        run.start = static_cast<LPCSTR>(dlg.m_strStart);
        run.end = static_cast<LPCSTR>(dlg.m_strEnd);
        return run;
    }

    AFX_MAINTAIN_STATE2 m_state{AfxGetStaticModuleState()};
};

TEST_F(DlgKprqTest, ProposesAWholeMonthWhenTheTextsAreNotEightCharacters) {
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
        EXPECT_EQ(run.shownStart, c.proposedStart);
        EXPECT_EQ(run.shownEnd, c.proposedEnd);
        EXPECT_EQ(run.start, c.proposedStart);
        EXPECT_EQ(run.end, c.proposedEnd);
    }
}

TEST_F(DlgKprqTest, ShowsEightCharacterTextsAsTheyAreAndGivesThemBackOnOK) {
    Today(2006, 3, 11);
    Run run = RunUnchanged("20060101", "20060131");
    EXPECT_EQ(run.shownStart, "20060101");
    EXPECT_EQ(run.shownEnd, "20060131");
    EXPECT_EQ(run.start, "20060101");
    EXPECT_EQ(run.end, "20060131");

    Run sameDay = RunUnchanged("20060115", "20060115");  // an end equal to the start is accepted
    EXPECT_EQ(sameDay.result, IDOK);
    EXPECT_EQ(sameDay.start, "20060115");
    EXPECT_EQ(sameDay.end, "20060115");
}

TEST_F(DlgKprqTest, TextsThatAreNoCalendarDateCarryOverOrShowTheFirstDay) {
    struct Case {
        const char* start;
        const char* end;
        const char* confirmedStart;
        const char* confirmedEnd;
    } cases[] = {
        {"20061301", "20070132", "20070101", "20070201"},  // month 13, day 32 carry over
        {"20060300", "2006+3+1", "20060228", "20060301"},  // day 0; a sign before a number
#if !defined(_WIN32)                                       // the Windows C runtime's calendar starts in 1970
        {"abcdefgh", "00000000", "16010101", "16010101"},  // no year: the pickers' first day
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        Run run = RunUnchanged(c.start, c.end);
        EXPECT_EQ(run.start, c.confirmedStart);
        EXPECT_EQ(run.end, c.confirmedEnd);
    }
}

TEST_F(DlgKprqTest, AnEndBeforeTheStartIsRefusedUntilCorrected) {
    CDlgKprq dlg;
    dlg.m_strStart = "20060110";
    dlg.m_strEnd = "20060109";
    std::vector<UserWindow> dialog;
    DialogUser user;
    user.OnDialog([&](UserWindow& w) {
            dialog.push_back(w);
            w.Click(IDOK);
        })
        .OnMessageBox([&](UserWindow& box) {
            EXPECT_EQ(box.Text(), "截至日期 应大于 开始日期");
            EXPECT_EQ(box.Title(), "提示");
            EXPECT_EQ(box.Icon(), static_cast<unsigned>(MB_ICONINFORMATION));
            EXPECT_EQ(box.Buttons(), std::vector<int>{IDOK});
            ASSERT_EQ(dialog.size(), 1u);
            EXPECT_TRUE(box.IsOwnedBy(dialog[0]));
            box.Click(IDOK);
        })
        .OnDialog([&](UserWindow& w) {
            EXPECT_TRUE(w.IsVisible());
            EXPECT_EQ(std::string(dlg.m_strStart), "20060110");  // the texts are not changed
            EXPECT_EQ(std::string(dlg.m_strEnd), "20060109");
            w.SetDate(IDC_KPRQ_END, {2006, 1, 20});
            w.PressEnter();  // OK is the default button
        });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(user.AllStepsRun());
    EXPECT_EQ(std::string(dlg.m_strStart), "20060110");
    EXPECT_EQ(std::string(dlg.m_strEnd), "20060120");
}

TEST_F(DlgKprqTest, EscAndACloseRequestLeaveTheDialogOpen) {
    CDlgKprq dlg;
    dlg.m_strStart = "20060101";
    dlg.m_strEnd = "20060131";
    DialogUser user;
    user.OnDialog([](UserWindow& w) { w.PressEsc(); })
        .OnDialog([](UserWindow& w) {
            EXPECT_TRUE(w.IsVisible());
            w.RequestClose();
        })
        .OnDialog([&](UserWindow& w) {
            EXPECT_TRUE(w.IsVisible());
            EXPECT_EQ(std::string(dlg.m_strStart), "20060101");
            w.Click(IDOK);
        });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(user.AllStepsRun());
    EXPECT_EQ(std::string(dlg.m_strEnd), "20060131");
}

TEST_F(DlgKprqTest, TheTemplateGivesSixControlsInDialogUnits) {
    CDlgKprq dlg;
    DialogUser user;
    user.OnDialog([](UserWindow& w) {
        EXPECT_EQ(w.Title(), "请选择");
        EXPECT_FALSE(w.HasCloseBox());
        EXPECT_EQ(w.ClientRect(), w.DialogUnits(0, 0, 214, 65));

        // Class, id, text and place of each control, in any order.
        EXPECT_EQ(SortedShapesOf(w.Controls()),
                  Sorted({
                      {"Button", IDOK, "确定", w.DialogUnits(164, 42, 43, 16)},
                      {"SysDateTimePick32", IDC_KPRQ_START, "", w.DialogUnits(34, 20, 70, 11)},
                      {"SysDateTimePick32", IDC_KPRQ_END, "", w.DialogUnits(134, 20, 70, 11)},
                      {"Static", IDC_STATIC, "开始:", w.DialogUnits(13, 21, 19, 8)},
                      {"Static", IDC_STATIC, "截止:", w.DialogUnits(115, 21, 19, 8)},
                      {"Button", IDC_STATIC, "开票日期", w.DialogUnits(7, 7, 201, 31)},
                  }));

        EXPECT_TRUE(w.IsDefaultButton(IDOK));
        EXPECT_TRUE(w.ShowsLongDateWithCalendar(IDC_KPRQ_START));
        EXPECT_TRUE(w.ShowsLongDateWithCalendar(IDC_KPRQ_END));
        EXPECT_EQ(w.FocusedId(), IDOK);  // the first tab stop
        EXPECT_EQ(w.TabOrder(), (std::vector<int>{IDOK, IDC_KPRQ_START, IDC_KPRQ_END}));
        w.Click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(user.AllStepsRun());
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
    corvane::test::UseTimeZone(kBerlinZone);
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

    // Midnight of the day whose clocks go forward is 24 hours after the
    // midnight before, and 23 hours before the next: an end on the day
    // before the start is still refused.
    const std::string dayAfterShort = Yyyymmdd(NextDay(kShortDay));
    CDlgKprq dlg;
    dlg.m_strStart = dayAfterShort.c_str();
    dlg.m_strEnd = kShortDay;
    DialogUser user;
    user.OnDialog([](UserWindow& w) { w.Click(IDOK); })
        .OnMessageBox([](UserWindow& box) { box.Click(IDOK); })
        .OnDialog([](UserWindow& w) {
            w.SetDate(IDC_KPRQ_END, NextDay(kShortDay));
            w.Click(IDOK);
        });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(user.AllStepsRun());
    EXPECT_EQ(std::string(dlg.m_strEnd), dayAfterShort);
}

}  // namespace
