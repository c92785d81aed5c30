// ChangXiaoTaxDb on Windows: the date dialog drawn by the dialog manager with
// the common controls' date-time picker, driven from a second thread the way
// a user would, through Corvane.dll and the stand-in Tabini.dll beside the
// test program. Needs a display (under Wine: Xvfb); without one the dialog
// cannot be created and the cases skip.
#include <windows.h>
//
#include <commctrl.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "export_library.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using corvane::test::ExportLibrary;
using corvane::test::ScratchDir;

using DbExport = int(WINAPI*)(LPCSTR, LPCSTR, LPCSTR, LPCSTR);

constexpr int kIdcEnd = 1114;  // the end date's picker

// The top-level dialog of this process titled caption, waited for up to 20 s.
HWND WaitForDialog(const wchar_t* caption) {
    for (int i = 0; i < 2000; ++i) {
        HWND hWnd = ::FindWindowW(L"#32770", caption);
        if (hWnd != nullptr && ::IsWindowVisible(hWnd)) return hWnd;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
}

void Click(HWND hDlg, int nID) {
    ::PostMessageW(hDlg, WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(hDlg, nID)));
}

void SetDate(HWND hDlg, int nID, WORD wYear, WORD wMonth, WORD wDay) {
    SYSTEMTIME st = {};
    st.wYear = wYear;
    st.wMonth = wMonth;
    st.wDay = wDay;
    ::SendMessageW(::GetDlgItem(hDlg, nID), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
}

std::wstring ClassOf(HWND hWnd) {
    wchar_t sz[64] = {};
    ::GetClassNameW(hWnd, sz, 64);
    return sz;
}

class Win32DialogTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(dir_.path() / "decl");
        ScratchDir::Write(db_, "tax-card database");
        _putenv_s("CORVANE_TEST_TABINI_TEXT", text_.c_str());
    }
    void TearDown() override { _putenv_s("CORVANE_TEST_TABINI_TEXT", ""); }

    // Calls ChangXiaoTaxDb while user() drives its dialog from another thread.
    int CallDriving(const char* start, const char* end, const std::function<void()>& user) {
        auto fn = reinterpret_cast<DbExport>(::GetProcAddress(library_.module(), "ChangXiaoTaxDb"));
        EXPECT_NE(fn, nullptr);
        if (fn == nullptr) return -1;
        std::thread driver(user);
        const int result = fn(out_.c_str(), db_.c_str(), start, end);
        driver.join();
        return result;
    }

    ScratchDir dir_{"win32dlg"};
    std::string db_ = dir_.File("tax.db");
    std::string text_ = dir_.File("comma.txt");
    std::string out_ = dir_.File("decl\\out.txt");
    ExportLibrary library_;
};

// "请选择", the dialog's title; "提示", the title of its message box.
const wchar_t kDialogCaption[] = L"\u8BF7\u9009\u62E9";
const wchar_t kNoticeCaption[] = L"\u63D0\u793A";

TEST_F(Win32DialogTest, TheConfirmedRangeIsKeptAndAnEndBeforeTheStartIsRefused) {
    if (::GetSystemMetrics(SM_CXSCREEN) == 0) GTEST_SKIP() << "no display";
    ScratchDir::Write(text_,
                      "A,1,2006-01-15,x,1,1,1,0\nB,2,2006-02-20,x,1,1,1,0\nC,3,2006-03-01,x,1,1,1,0\n");
    bool bPickers = false;
    bool bRefused = false;
    const int result = CallDriving("20060101", "20060131", [&] {
        HWND hDlg = WaitForDialog(kDialogCaption);
        if (hDlg == nullptr) return;
        bPickers = ClassOf(::GetDlgItem(hDlg, kIdcEnd)) == DATETIMEPICK_CLASSW;
        // An end before the start: a notice, and the dialog stays.
        SetDate(hDlg, kIdcEnd, 2005, 12, 31);
        Click(hDlg, IDOK);
        HWND hNotice = WaitForDialog(kNoticeCaption);
        bRefused = hNotice != nullptr;
        if (hNotice != nullptr) Click(hNotice, IDOK);
        // Then the end moved on a month, and confirmed.
        SetDate(hDlg, kIdcEnd, 2006, 2, 28);
        Click(hDlg, IDOK);
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(bPickers);
    EXPECT_TRUE(bRefused);
    EXPECT_EQ(ScratchDir::Read(out_),
              "Corvane_XiaoXiang\r\n"
              "20060301\r\n"
              "A\t00000001\t20060115\t1\t1\t1\tx\t0\t\t\r\n"
              "B\t00000002\t20060220\t1\t1\t1\tx\t0\t\t\r\n");
    EXPECT_FALSE(fs::exists(dir_.File("decl\\cv.db")));
    EXPECT_FALSE(fs::exists(dir_.File("decl\\cv.txt")));
}

}  // namespace
