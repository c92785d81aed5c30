#include <afxtime.h>
#include <corvane/timesource.h>

#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "test_env.h"

namespace {

// Local time is fixed to a zone with daylight saving time, so that the tests
// see the local calendar at work and not UTC by accident. The Windows C
// runtime knows a zone by its names and offset and keeps the summer time of
// its own rules (the first Sunday of April then); its calendar covers 1970 to
// 3000.
class CTimeTest : public testing::Test {
protected:
    void SetUp() override {
#if defined(_WIN32)
        corvane::test::UseTimeZone("CET-1CEST");
#else
        corvane::test::UseTimeZone("Europe/Berlin");
#endif
    }
    void TearDown() override { AfxSetTimeSource(nullptr); }
};

TEST_F(CTimeTest, HoldsDatesPastEarly2038AndBefore1970) {
    struct Case {
        int year, month, day;
    } cases[] = {
        {2038, 1, 19},
        {2038, 1, 20},
        {2106, 2, 8},
        {2999, 12, 31},
#if !defined(_WIN32)
        {1969, 12, 31},
        {1900, 3, 1}
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        CTime time(c.year, c.month, c.day, 23, 59, 58);
        EXPECT_EQ(time.GetYear(), c.year);
        EXPECT_EQ(time.GetMonth(), c.month);
        EXPECT_EQ(time.GetDay(), c.day);
        EXPECT_EQ(time.GetHour(), 23);
        EXPECT_EQ(time.GetSecond(), 58);
    }
    // 2038-01-19 03:14:08 UTC is one second past the end of a 32-bit count.
    EXPECT_EQ(CTime(2038, 1, 19, 4, 14, 8).GetTime(), 2147483648LL);
    EXPECT_EQ(CTime(2040, 1, 1, 0, 0, 0).Format("%Y%m%d"), "20400101");
}

TEST_F(CTimeTest, BuildsFromLocalDateAndTime) {
    CTime winter(2006, 1, 15, 0, 0, 0);
    EXPECT_EQ(winter.GetTime(), 1137279600);  // 2006-01-14 23:00 UTC
    CTime summer(2006, 7, 15, 0, 0, 0);
    EXPECT_EQ(summer.GetTime(), 1152914400);  // 2006-07-14 22:00 UTC
    EXPECT_EQ(summer.GetDayOfWeek(), 7);      // a Saturday
}

TEST_F(CTimeTest, CarriesOverOutOfRangeParts) {
    EXPECT_EQ(CTime(2006, 13, 1, 0, 0, 0).Format("%Y%m%d"), "20070101");
    EXPECT_EQ(CTime(2006, 3, 0, 0, 0, 0).Format("%Y%m%d"), "20060228");
    EXPECT_EQ(CTime(2006, 1, 32, 0, 0, 0).Format("%Y%m%d"), "20060201");
}

TEST_F(CTimeTest, SpansCountWholeDaysTruncatedTowardZero) {
    CTime start(2006, 1, 10, 0, 0, 0);
    EXPECT_EQ((CTime(2006, 1, 10, 0, 0, 0) - start).GetDays(), 0);
    EXPECT_EQ((CTime(2006, 1, 9, 0, 0, 0) - start).GetDays(), -1);
    EXPECT_EQ((CTime(2006, 1, 9, 12, 0, 0) - start).GetDays(), 0);  // half a day back
    // Across the change to summer time, 80 calendar days last an hour less
    // than 80 whole days, and the count truncates to 79.
#if defined(_WIN32)
    EXPECT_EQ((CTime(2006, 4, 3, 0, 0, 0) - start).GetDays(), 82);  // 2 April 2006
#else
    EXPECT_EQ((CTime(2006, 3, 31, 0, 0, 0) - start).GetDays(), 79);  // 26 March 2006
#endif
    EXPECT_EQ((start + CTimeSpan(31, 0, 0, 0)).Format("%Y-%m-%d"), "2006-02-10");
    EXPECT_EQ((start - CTimeSpan(1, 0, 0, 0)).Format("%Y-%m-%d"), "2006-01-09");
    EXPECT_EQ(CTimeSpan(1, 2, 3, 4).GetTotalSeconds(), 93784);
}

TEST_F(CTimeTest, FormatsWithStrftime) {
    CTime time(2006, 3, 5, 7, 8, 9);
    EXPECT_EQ(time.Format("%Y%m%d"), "20060305");
    EXPECT_EQ(time.Format("%H:%M:%S"), "07:08:09");
    EXPECT_EQ(time.Format(""), "");
    CString longText = time.Format("%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y");
    EXPECT_EQ(longText.GetLength(), 34 * 4);
}

__time64_t FixedNow() { return 1141992000; }  // 2006-03-10 12:00 UTC

TEST_F(CTimeTest, NowComesFromTheInstalledClock) {
    AfxSetTimeSource(FixedNow);
    EXPECT_EQ(CTime::GetCurrentTime().GetTime(), 1141992000);
    AfxSetTimeSource(nullptr);
    __time64_t system = static_cast<__time64_t>(std::time(nullptr));
    EXPECT_LE(std::llabs(CTime::GetCurrentTime().GetTime() - system), 5);
}

}  // namespace
