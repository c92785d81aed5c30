// The statements each edition runs, byte for byte, and the return-code tables.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "Editions.h"
#include "LedgerStatements.h"

namespace bridge {
namespace {

// The current edition also selects cvouchtype and has no type filter. It takes the bank and
// account from salebillvouch and skips voided rows and rows that already have a type code. The id
// is inserted as plain decimal.
TEST(LedgerStatements, IssueHeaderOfTheCurrentEditionFindsAnyTypeReadyToIssue) {
    EXPECT_EQ(
        IssueHeaderStatement(kCurrentEdition, 1234),
        u"SELECT cvouchtype,salebillvouch.SBVID, Customer.cCusName, salebillvouch.cSBVCode, "
        u"Customer.cCusRegCode, Customer.cCusAddress, Customer.cCusPhone, salebillvouch.cCusBank, "
        u"salebillvouch.cCusAccount, salebillvouch.cMemo, salebillvouch.cVerifier,salebillvouch.cMaker , "
        u"salebillvouch.dDate  FROM Customer INNER JOIN salebillvouch ON Customer.cCusCode = "
        u"salebillvouch.cCusCode WHERE sbvid=1234 and isnull(cinvalider,'') =''  and "
        u"isnull(cInfoTypeCode,'')=''");
}

// The earlier edition takes the bank and account from Customer and admits only cvouchtype '26'. A
// negative id appears as -7 with no brackets.
TEST(LedgerStatements, IssueHeaderOfTheEarlierEditionFindsSpecialInvoicesOnly) {
    EXPECT_EQ(IssueHeaderStatement(kEarlierEdition, -7),
              u"SELECT salebillvouch.SBVID, Customer.cCusName, salebillvouch.cSBVCode, "
              u"Customer.cCusRegCode, Customer.cCusAddress, Customer.cCusPhone, Customer.cCusBank, "
              u"Customer.cCusAccount, salebillvouch.cMemo, salebillvouch.cVerifier,salebillvouch.cMaker , "
              u"salebillvouch.dDate  FROM Customer INNER JOIN salebillvouch ON Customer.cCusCode = "
              u"salebillvouch.cCusCode WHERE sbvid=-7 and cvouchtype='26' and isnull(cinvalider,'') =''  and "
              u"isnull(cInfoTypeCode,'')=''");
}

// The void query is the reverse of the issue query: both cinvalider and cInfoTypeCode must be
// non-empty. The doubled spaces are part of the expected bytes.
TEST(LedgerStatements, LinesAndVoidQueries) {
    EXPECT_EQ(LinesStatement(1234), u"select * from SaleBillVouchZW where sbvid=1234");
    EXPECT_EQ(
        VoidQuery(kCurrentEdition, 1234),
        u"select cvouchtype,csbvcode,isnull(cInfoTypeCode,'') as InfoTypeCode  from salebillvouch where "
        u"sbvid=1234  and isnull(cinvalider,'') <> '' and isnull(cInfoTypeCode,'')<>''");
    EXPECT_EQ(
        VoidQuery(kEarlierEdition, 1234),
        u"select csbvcode,isnull(cInfoTypeCode,'') as InfoTypeCode  from salebillvouch where sbvid=1234 "
        u"and cvouchtype='26' and isnull(cinvalider,'') <> '' and isnull(cInfoTypeCode,'')<>''");
}

// Both values are quoted with each quote doubled, so A'B becomes 'A''B'. A type code holding a NUL
// (three units, A\0B) yields no statement at all.
TEST(LedgerStatements, UpdateQuotesBothValues) {
    EXPECT_EQ(UpdateStatement(u"00012345", u"1100041140", 1234),
              u"update salebillvouch set cSBVCode='00012345',cInfoTypeCode ='1100041140'  where sbvid=1234");
    EXPECT_EQ(UpdateStatement(u"00000001", u"A'B", -1),
              u"update salebillvouch set cSBVCode='00000001',cInfoTypeCode ='A''B'  where sbvid=-1");
    EXPECT_EQ(UpdateStatement(u"00000001", std::u16string(u"A\0B", 3), 1), std::nullopt);
}

// Return codes are doubles. Only exact matches from the table count, so 4011.5 and 0 match nothing
// in either edition, and 4005 is known only to the current edition.
TEST(TaxCardAnswers, IssueCodesOfEachEdition) {
    const struct {
        double code;
        std::optional<std::u16string_view> current, earlier;
    } cases[] = {
        {4001, u"金税:传入发票数据不合法", u"金税:传入发票数据不合法"},
        {4002, u"金税:开票前金税卡状态错", u"金税:开票前金税卡状态错"},
        {4003, u"金税:金税卡开票调用错误", u"金税:金税卡开票调用错误"},
        {4004, u"金税:开票后取金税卡状态错", u"金税:开票后取金税卡状态错"},
        {4005, u"金税:开票金额不正确", std::nullopt},
        {4011, u"金税:开票成功", u"金税:开票成功"},
        {4012, u"金税:开票失败", u"金税:开票失败"},
        {4013, u"金税:所开发票已作废", u"金税:所开发票已作废"},
        {4011.5, std::nullopt, std::nullopt},
        {0, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto current = FindAnswer(kCurrentEdition.issueAnswers, c.code);
        const auto earlier = FindAnswer(kEarlierEdition.issueAnswers, c.code);
        // A missing answer maps to nullopt, so the comparison against the expected value works for
        // found and absent codes alike.
        EXPECT_EQ(current ? std::optional(current->message) : std::nullopt, c.current) << c.code;
        EXPECT_EQ(earlier ? std::optional(earlier->message) : std::nullopt, c.earlier) << c.code;
        // Only code 4011 counts as a success; every other known code is a failure message.
        if (current) {
            EXPECT_EQ(current->success, c.code == 4011);
        }
        if (earlier) {
            EXPECT_EQ(earlier->success, c.code == 4011);
        }
    }
    // The current edition has a fallback message for unlisted codes, and the earlier edition has
    // none.
    EXPECT_EQ(kCurrentEdition.otherIssueAnswer, u"金税:未知错误");
    EXPECT_EQ(kEarlierEdition.otherIssueAnswer, std::nullopt);
}

}  // namespace
}  // namespace bridge
