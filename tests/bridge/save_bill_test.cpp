// SaveBill, the same cases on both editions and both providers: the whole
// issue as the control and the database see it, every outcome of the failure
// table, the return codes, the value treatments, and any single step failing.
#include <algorithm>

#include "IssueRecords.h"
#include "bridge_fixture.h"

namespace corvane::test {
namespace {

using ado::StatementKind;
using SaveBillTest = BridgeTest;

// The marks of a standard invoice before issue, a code and no type code; every failing case
// expects the ledger to still hold them.
const InvoiceMarks kUnissued{"XS0001", std::nullopt};
// One message for every invoice the header query does not return, whatever the reason; only the
// trace tells the reasons apart.
const std::string kNotFound =
    "找不到需要保存的发票（可能已经被作废或者已经保存到金税或者不是专用发票），无法保存到金税";

// The control's log of the standard invoice, from InvInfoInit to AddInvList of
// the last line, for the edition under test.
std::vector<std::string> StandardIssueLog(Edition edition) {
    // The current edition puts InfoKind right after InvInfoInit; the earlier edition never puts
    // it.
    std::vector<std::string> log = {"InvInfoInit()"};
    if (edition == Edition::Current) log.push_back("InfoKind=I2:0");
    log.insert(log.end(), {"InfoClientName=BSTR:华东电子有限公司", "InfoClientTaxCode=BSTR:310101123456789"});
    // The banks differ because the current edition's header query takes bank and account from the
    // invoice row, the earlier one from the Customer row.
    log.push_back(edition == Edition::Current
                      ? "InfoClientBankAccount=BSTR:工商银行上海分行1001234509876543210"
                      : "InfoClientBankAccount=BSTR:中国银行上海分行4377-0001");
    // The tax rate, quantities, prices and amounts go as field objects, so the log shows their
    // values behind DISPATCH; each tax amount is the amount times its rate: 255 × 0.13 = 33.15 and
    // 6 × 0.17 = 1.02.
    log.insert(log.end(), {
                              "InfoClientAddressPhone=BSTR:上海市浦东新区张江路88号021-58001234",
                              "InfoTaxRate=DISPATCH:13",  // the first line's rate; the second's is 17
                              "InfoNotes=BSTR:合同2024-17",
                              "InfoInvoicer=BSTR:李会计",
                              "InfoSellerBankAccount=BSTR:建设银行北京分行 11001234567890",
                              "InfoSellerAddressPhone=BSTR:北京市海淀区中关村大街1号 010-62001234",
                              "ClearInvList()",
                              "InvListInit()",
                              "ListGoodsName=BSTR:不锈钢螺栓",
                              "ListTaxItem=BSTR:1501",
                              "ListStandard=BSTR:M8×40",
                              "ListUnit=BSTR:箱",
                              "ListNumber=DISPATCH:10",
                              "ListPrice=DISPATCH:25.5",
                              "ListAmount=DISPATCH:255",
                              "ListPriceKind=I2:0",
                              "ListTaxAmount=DISPATCH:33.15",
                              "AddInvList()",
                              "InvListInit()",
                              "ListGoodsName=BSTR:垫圈",
                              "ListTaxItem=BSTR:1501",
                              "ListStandard=BSTR:",  // a Null model and size goes as the empty text
                              "ListUnit=BSTR:包",
                              "ListNumber=DISPATCH:3",
                              "ListPrice=DISPATCH:2",
                              "ListAmount=DISPATCH:6",
                              "ListPriceKind=I2:0",
                              "ListTaxAmount=DISPATCH:1.02",
                              "AddInvList()",
                          });
    return log;
}

// Returns head with tail appended, so list literals can be joined in a single expression.
std::vector<std::string> Concat(std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}
// The same for column lists, used to put a case's changed columns after its key columns.
Columns Concat(Columns head, const Columns& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// The entries of the log that put or call member.
std::vector<std::string> EntriesOf(const std::vector<std::string>& log, const std::string& member) {
    // rfind(prefix, 0) == 0 tests that the entry starts with the member and "=", so "ListPrice"
    // does not pick up "ListPriceKind=I2:0".
    std::vector<std::string> found;
    for (const auto& entry : log)
        if (entry.rfind(member + "=", 0) == 0 || entry == member + "()" || entry == member + "?")
            found.push_back(entry);
    return found;
}

// One transaction covers the whole issue: a claim update, the header and line queries, the
// write-back of number and type code, and a commit.
TEST_P(SaveBillTest, IssuesTheInvoiceAndWritesTheNumberBack) {
    ledger_.AddStandardInvoice(1001);
    StatementRecorder statements;
    // The caller's message starts as a text that success replaces with the success message.
    const Outcome outcome = SaveBill(1001, u"调用前");

    EXPECT_EQ(outcome.hr, S_OK);
    EXPECT_EQ(outcome.result, VARIANT_TRUE);
    EXPECT_EQ(outcome.errMsg, "金税:开票成功");
    EXPECT_EQ(control_->Log(),
              Concat(StandardIssueLog(edition()), {"Invoice()", "RetCode?", "InfoNumber?", "InfoTypeCode?"}));
    // The current edition selects cvouchtype and the invoice's own bank columns; the earlier one
    // filters on cvouchtype '26' and takes the bank columns from Customer.
    const std::string header =
        edition() == Edition::Current
            ? "Query:SELECT cvouchtype,salebillvouch.SBVID, Customer.cCusName, salebillvouch.cSBVCode, "
              "Customer.cCusRegCode, Customer.cCusAddress, Customer.cCusPhone, salebillvouch.cCusBank, "
              "salebillvouch.cCusAccount, salebillvouch.cMemo, salebillvouch.cVerifier,salebillvouch.cMaker "
              ", "
              "salebillvouch.dDate  FROM Customer INNER JOIN salebillvouch ON Customer.cCusCode = "
              "salebillvouch.cCusCode WHERE sbvid=1001 and isnull(cinvalider,'') =''  and "
              "isnull(cInfoTypeCode,'')=''"
            : "Query:SELECT salebillvouch.SBVID, Customer.cCusName, salebillvouch.cSBVCode, "
              "Customer.cCusRegCode, Customer.cCusAddress, Customer.cCusPhone, Customer.cCusBank, "
              "Customer.cCusAccount, salebillvouch.cMemo, salebillvouch.cVerifier,salebillvouch.cMaker , "
              "salebillvouch.dDate  FROM Customer INNER JOIN salebillvouch ON Customer.cCusCode = "
              "salebillvouch.cCusCode WHERE sbvid=1001 and cvouchtype='26' and isnull(cinvalider,'') =''  "
              "and "
              "isnull(cInfoTypeCode,'')=''";
    // The first update writes cSBVCode onto itself, touching the row inside the transaction before
    // anything is read; the last stores InfoNumber 12345 padded to eight digits, "00012345".
    EXPECT_EQ(statements.Log(),
              (std::vector<std::string>{
                  "BeginTrans", "Execute:update salebillvouch set cSBVCode=cSBVCode where sbvid=1001", header,
                  "Query:select * from SaleBillVouchZW where sbvid=1001",
                  "Execute:update salebillvouch set cSBVCode='00012345',cInfoTypeCode ='1100041140'  where "
                  "sbvid=1001",
                  "CommitTrans"}));
    EXPECT_EQ(ledger_.Marks(1001), (InvoiceMarks{"00012345", "1100041140"}));

    // Issued: the invoice is no longer found.
    control_->ClearLog();
    // The header query requires an empty cInfoTypeCode, which the first call filled, so the second
    // call stops before any control call.
    const Outcome again = SaveBill(1001);
    EXPECT_EQ(again.result, VARIANT_FALSE);
    EXPECT_EQ(again.errMsg, kNotFound);
    EXPECT_TRUE(control_->Log().empty());
}

// Both a control that was never assigned and one cleared with nullptr make SaveBill and
// InvalidBill fail before any read.
TEST_P(SaveBillTest, WithoutAControlNothingIsReadOrSent) {
    ledger_.AddStandardInvoice(1001);
    for (bool everAssigned : {false, true}) {
        if (everAssigned) {
            ASSERT_EQ(bridge_->putref_m_ObjTaxCardX(taxCard_), S_OK);
        }
        ASSERT_EQ(bridge_->putref_m_ObjTaxCardX(nullptr), S_OK);
        StatementRecorder statements;
        for (const Outcome& outcome : {SaveBill(1001), InvalidBill(1001)}) {
            EXPECT_EQ(outcome.hr, S_OK);
            EXPECT_EQ(outcome.result, VARIANT_FALSE);
            EXPECT_EQ(outcome.errMsg, "创建TaxCardX组件实例失败,程序将被终止。");
        }
        // Each of the two calls begins a transaction and rolls it back, with no statement in
        // between.
        EXPECT_EQ(statements.Log(),
                  (std::vector<std::string>{"BeginTrans", "RollbackTrans", "BeginTrans", "RollbackTrans"}));
    }
    EXPECT_TRUE(control_->Log().empty());
    EXPECT_EQ(ledger_.Marks(1001), kUnissued);
}

// Rows 1 to 3 each fail a different condition of the header query; row 4 shows that empty texts
// count as neither issued nor voided.
TEST_P(SaveBillTest, AnInvoiceNotReadyToIssueIsNotFound) {
    ledger_.AddStandardInvoice(1, {{"cInfoTypeCode", "1100041140"}});            // issued already
    ledger_.AddStandardInvoice(2, {{"cinvalider", "张主管"}});                   // voided in the ledger
    ledger_.AddStandardInvoice(3, {{"cCusCode", "C999"}});                       // no customer row
    ledger_.AddStandardInvoice(4, {{"cinvalider", ""}, {"cInfoTypeCode", ""}});  // ready: empty texts
    // The same answer for each; the trace tells why.
    const std::string trace = scratch_.File("trace.log");
    ::setenv("CORVANE_TRACE", trace.c_str(), 1);
    // Id 404 has no row at all; for the others the trace names the condition the row failed and
    // the values it found there.
    const std::vector<std::pair<LONG, std::string>> reasons = {
        {1, "it is issued already, 1100041140 XS0001"},
        {2, "it is voided in the ledger by 张主管"},
        {3, "its customer has no row in Customer"},
        {404, "the ledger has no such invoice"},
    };
    for (const auto& [id, reason] : reasons) {
        StatementRecorder statements;
        const Outcome outcome = SaveBill(id, u"调用前");
        EXPECT_EQ(outcome.result, VARIANT_FALSE) << id;
        EXPECT_EQ(outcome.errMsg, kNotFound) << id;
        // Begin, the claim, the header query, what the row holds, rollback.
        EXPECT_EQ(statements.Log().size(), 5u) << id;
        EXPECT_EQ(statements.Log().back(), "RollbackTrans") << id;
        const std::string line =
            "clsCorvane: SaveBill " + std::to_string(id) + ": not found: " + reason + "\n";
        // On failure the whole trace is printed with the expected line, to show what the bridge
        // wrote instead.
        EXPECT_NE(ScratchDir::Read(trace).find(line), std::string::npos) << line << ScratchDir::Read(trace);
    }
    ::unsetenv("CORVANE_TRACE");
    EXPECT_TRUE(control_->Log().empty());
    // Invoice 4 issues with the trace unset, proving that empty cinvalider and cInfoTypeCode pass
    // the filter.
    EXPECT_EQ(SaveBill(4).result, VARIANT_TRUE);
}

TEST_P(SaveBillTest, AnInvoiceWithoutLinesIsNotSent) {
    ledger_.AddStandardInvoice(1001);
    ledger_.Run("delete from SaleBillVouchZW where SBVID = 1001");
    StatementRecorder statements;
    const Outcome outcome = SaveBill(1001);
    EXPECT_EQ(outcome.result, VARIANT_FALSE);
    // A header without lines gives a message of its own, distinct from kNotFound.
    EXPECT_EQ(outcome.errMsg, "找不到需要保存的发票（可能已经被作废），无法保存到金税");
    EXPECT_EQ(statements.Log().back(), "RollbackTrans");
    EXPECT_TRUE(control_->Log().empty());
}

TEST_P(SaveBillTest, ReturnCodesOtherThanSuccessRollBack) {
    ledger_.AddStandardInvoice(1001);
    const bool current = edition() == Edition::Current;
    // Codes arrive as I2, I4, R8 or text, showing that the bridge compares RetCode by value, not
    // by kind.
    const struct {
        _variant_t code;
        std::string errMsg;  // "" : the caller's text stays
    } cases[] = {
        {SHORT(4001), "金税:传入发票数据不合法"},
        {SHORT(4002), "金税:开票前金税卡状态错"},
        {SHORT(4003), "金税:金税卡开票调用错误"},
        {SHORT(4004), "金税:开票后取金税卡状态错"},
        {SHORT(4005), current ? "金税:开票金额不正确" : ""},
        {LONG(4012), "金税:开票失败"},
        {4013.0, "金税:所开发票已作废"},
        {SHORT(0), current ? "金税:未知错误" : ""},
        {LONG(70000), current ? "金税:未知错误" : ""},
        {_variant_t(u"garbage"), current ? "金税:未知错误" : ""},
    };
    // For 4005, 0, 70000 and a text, the earlier edition leaves the caller's message as it was;
    // the current edition gives the same catch-all message for the last three.
    for (const auto& c : cases) {
        control_->SetRetCode(c.code);
        control_->ClearLog();
        StatementRecorder statements;
        const Outcome outcome = SaveBill(1001, u"调用前");
        const std::string code = _bstr_t(c.code).utf8();
        EXPECT_EQ(outcome.result, VARIANT_FALSE) << code;
        EXPECT_EQ(outcome.errMsg, c.errMsg.empty() ? "调用前" : c.errMsg) << code;
        // RetCode is the last control call, so after a failure code neither number nor type code
        // is read.
        EXPECT_EQ(control_->Log().back(), "RetCode?") << code;
        EXPECT_EQ(statements.Log().back(), "RollbackTrans") << code;
        EXPECT_EQ(ledger_.Marks(1001), kUnissued) << code;
    }
    // The text "4011" succeeds because it compares equal to the number 4011.
    control_->SetRetCode(_variant_t(u"4011"));  // a code that compares equal as a number
    EXPECT_EQ(SaveBill(1001).result, VARIANT_TRUE);
}

// With bSalePrice set, price and amount go out tax-inclusive and ListPriceKind is 1: 25.5 × 1.13 =
// 28.815 and 255 × 1.13 = 288.15, while ListTaxAmount stays 33.15; any nonzero value, 1 as well as
// VARIANT_TRUE, counts as set.
TEST_P(SaveBillTest, TaxInclusivePricesWhenSalePriceIsSet) {
    const struct {
        VARIANT_BOOL salePrice;
        std::vector<std::string> firstLine;
    } cases[] = {
        {VARIANT_FALSE, {"ListPrice=DISPATCH:25.5", "ListAmount=DISPATCH:255", "ListPriceKind=I2:0"}},
        {VARIANT_TRUE, {"ListPrice=DISPATCH:28.815", "ListAmount=DISPATCH:288.15", "ListPriceKind=I2:1"}},
        {1, {"ListPrice=DISPATCH:28.815", "ListAmount=DISPATCH:288.15", "ListPriceKind=I2:1"}},
    };
    // Each case needs a new invoice, since an issued one is no longer found.
    LONG id = 1;
    for (const auto& c : cases) {
        ledger_.AddStandardInvoice(id);
        ASSERT_EQ(bridge_->put_bSalePrice(c.salePrice), S_OK);
        control_->ClearLog();
        ASSERT_EQ(SaveBill(id++).result, VARIANT_TRUE);
        const auto& log = control_->Log();
        std::vector<std::string> firstLine;
        for (const char* member : {"ListPrice", "ListAmount", "ListPriceKind"})
            firstLine.push_back(EntriesOf(log, member).front());
        EXPECT_EQ(firstLine, c.firstLine) << c.salePrice;
        EXPECT_EQ(EntriesOf(log, "ListTaxAmount").front(), "ListTaxAmount=DISPATCH:33.15");
    }
}

// An empty expected list means the member is not put at all, as for a Null tax code in the current
// edition.
TEST_P(SaveBillTest, NullAndBlankTreatments) {
    const bool current = edition() == Edition::Current;
    const struct {
        const char* name;
        Columns customer;  // changes to a customer of its own
        Columns invoice;
        Columns line;  // changes to the first line
        std::string member;
        std::vector<std::string> expected;  // the member's entries (first line only for line members)
    } cases[] = {
        {"tax code Null",
         {{"cCusRegCode", std::nullopt}},
         {},
         {},
         "InfoClientTaxCode",
         current ? std::vector<std::string>{} : std::vector<std::string>{"InfoClientTaxCode=NULL"}},
        {"name Null", {{"cCusName", std::nullopt}}, {}, {}, "InfoClientName", {"InfoClientName=NULL"}},
        {"maker Null", {}, {{"cMaker", std::nullopt}}, {}, "InfoInvoicer", {"InfoInvoicer=NULL"}},
        {"memo Null", {}, {{"cMemo", std::nullopt}}, {}, "InfoNotes", {"InfoNotes=BSTR:"}},
        {"invoice bank alone",
         {},
         {{"cCusBank", "  工行  "}, {"cCusAccount", std::nullopt}},
         {},
         "InfoClientBankAccount",
         {current ? "InfoClientBankAccount=BSTR:工行"
                  : "InfoClientBankAccount=BSTR:中国银行上海分行4377-0001"}},
        {"invoice bank and account Null",
         {},
         {{"cCusBank", std::nullopt}, {"cCusAccount", std::nullopt}},
         {},
         "InfoClientBankAccount",
         {current ? "InfoClientBankAccount=BSTR:" : "InfoClientBankAccount=BSTR:中国银行上海分行4377-0001"}},
        {"customer bank Null",
         {{"cCusBank", std::nullopt}},
         {},
         {},
         "InfoClientBankAccount",
         {current ? "InfoClientBankAccount=BSTR:工商银行上海分行1001234509876543210"
                  : "InfoClientBankAccount=BSTR:4377-0001"}},
        {"customer bank and account Null",
         {{"cCusBank", std::nullopt}, {"cCusAccount", std::nullopt}},
         {},
         {},
         "InfoClientBankAccount",
         {current ? "InfoClientBankAccount=BSTR:工商银行上海分行1001234509876543210"
                  : "InfoClientBankAccount=NULL"}},
        {"address and phone Null",
         {{"cCusAddress", std::nullopt}, {"cCusPhone", std::nullopt}},
         {},
         {},
         "InfoClientAddressPhone",
         {current ? "InfoClientAddressPhone=BSTR:" : "InfoClientAddressPhone=NULL"}},
        {"phone Null",
         {{"cCusPhone", std::nullopt}},
         {},
         {},
         "InfoClientAddressPhone",
         {"InfoClientAddressPhone=BSTR:上海市浦东新区张江路88号"}},
        {"goods name Null", {}, {}, {{"cInvName", std::nullopt}}, "ListGoodsName", {"ListGoodsName=NULL"}},
        {"unit Null", {}, {}, {{"cinvM_unit", std::nullopt}}, "ListUnit", {"ListUnit=NULL"}},
        {"only blanks trimmed",
         {{"cCusName", "\t华东 电子\u3000 "}},
         {},
         {},
         "InfoClientName",
         {"InfoClientName=BSTR:\t华东 电子\u3000"}},
    };
    LONG id = 100;
    for (const auto& c : cases) {
        // A customer code per case, "K100", "K101" and so on, so each invoice joins only the
        // customer its case changed.
        const std::string customer = "K" + std::to_string(id);
        ledger_.AddCustomer(Concat({{"cCusCode", customer}}, c.customer));
        ledger_.Insert(
            "salebillvouch",
            StandardInvoice(Concat({{"SBVID", std::to_string(id)}, {"cCusCode", customer}}, c.invoice)));
        // Only the first line is inserted, so each line member is put once.
        ledger_.Insert("SaleBillVouchZW", FirstLine(Concat({{"SBVID", std::to_string(id)}}, c.line)));
        control_->ClearLog();
        const Outcome outcome = SaveBill(id++);
        // The trimming case shows that only the trailing ASCII space is removed: the leading tab,
        // the inner space and the ideographic space remain.
        EXPECT_EQ(outcome.result, VARIANT_TRUE) << c.name << ": " << outcome.errMsg;
        EXPECT_EQ(EntriesOf(control_->Log(), c.member), c.expected) << c.name;
    }
}

TEST_P(SaveBillTest, TheSellerDataAsStored) {
    ledger_.AddStandardInvoice(1001);
    _bstr_t bank(u""), address(u" 北京市海淀区 "), message;
    VARIANT_BOOL ok = VARIANT_TRUE;
    // SetDWInfor takes its texts as BSTR pointers, by reference.
    ASSERT_EQ(bridge_->SetDWInfor(&bank.GetBSTR(), &address.GetBSTR(), &message.GetBSTR(), &ok), S_OK);
    // It answers False for the empty bank text, yet stores both texts.
    EXPECT_EQ(ok, VARIANT_FALSE);
    ASSERT_EQ(SaveBill(1001).result, VARIANT_TRUE);
    EXPECT_EQ(EntriesOf(control_->Log(), "InfoSellerBankAccount"),
              std::vector<std::string>{"InfoSellerBankAccount=BSTR:"});
    EXPECT_EQ(EntriesOf(control_->Log(), "InfoSellerAddressPhone"),
              std::vector<std::string>{"InfoSellerAddressPhone=BSTR: 北京市海淀区 "});
}

// With RefuseNull on, the Null customer name fails the put inside the control, and the control's
// description becomes the message.
TEST_P(SaveBillTest, ANullTheControlRefusesTakesTheFailurePath) {
    ledger_.AddCustomer({{"cCusCode", "C002"}, {"cCusName", std::nullopt}});
    ledger_.AddStandardInvoice(1001, {{"cCusCode", "C002"}});
    control_->RefuseNull(true);
    const Outcome outcome = SaveBill(1001);
    EXPECT_EQ(outcome.result, VARIANT_FALSE);
    EXPECT_EQ(outcome.errMsg, RecordingTaxCard::NullRefusal("InfoClientName"));
    EXPECT_EQ(ledger_.Marks(1001), kUnissued);
}

// A number is stored left-padded to eight digits when it is whole, not negative and at most eight
// digits long; otherwise the call fails after the success message was set, so errMsg begins with
// it and has more text after.
TEST_P(SaveBillTest, TheInvoiceNumberIsStoredAsEightDigits) {
    const struct {
        _variant_t number;
        std::optional<std::string> stored;  // nullopt: the call fails after the success message
    } cases[] = {
        {LONG(1234), "00001234"},
        {LONG(12345678), "12345678"},
        {_variant_t(u"00012345"), "00012345"},
        {12.0, "00000012"},
        {LONG(123456789), std::nullopt},  // nine digits
        {12.5, std::nullopt},             // not a whole number
        {LONG(-5), std::nullopt},
        {_variant_t(u"A1"), std::nullopt},
        {_variant_t(), std::nullopt},  // Empty: no number at all
    };
    LONG id = 1;
    for (const auto& c : cases) {
        ledger_.AddStandardInvoice(id);
        control_->SetInfoNumber(c.number);
        const Outcome outcome = SaveBill(id, u"调用前");
        const std::string shown = c.number.vt == VT_EMPTY ? "Empty" : _bstr_t(c.number).utf8();
        if (c.stored) {
            EXPECT_EQ(outcome.result, VARIANT_TRUE) << shown;
            EXPECT_EQ(ledger_.Marks(id), (InvoiceMarks{*c.stored, "1100041140"})) << shown;
        } else {
            EXPECT_EQ(outcome.result, VARIANT_FALSE) << shown;
            EXPECT_GT(outcome.errMsg.size(), std::string("金税:开票成功").size()) << shown;
            EXPECT_EQ(outcome.errMsg.rfind("金税:开票成功", 0), 0u) << shown << ": " << outcome.errMsg;
            EXPECT_EQ(ledger_.Marks(id), kUnissued) << shown;
        }
        ++id;
    }
    // Null fails with the type mismatch description appended to the success message.
    _variant_t null;
    null.vt = VT_NULL;
    ledger_.AddStandardInvoice(id);
    control_->SetInfoNumber(null);
    EXPECT_EQ(SaveBill(id).errMsg, "金税:开票成功" + DescriptionOf(DISP_E_TYPEMISMATCH));
}

// The type code is cut to its first ten characters and stored as data: "x'); delet" is the first
// ten of the last text.
TEST_P(SaveBillTest, TheTypeCodeIsStoredExactlyUpToTenCharacters) {
    const struct {
        _variant_t code;
        std::string stored;
    } cases[] = {
        {_variant_t(u"1100041140ABCDEF"), "1100041140"},
        {_variant_t(u"144"), "144"},
        {_variant_t(u"11'00"), "11'00"},  // a quote is stored, not run
        {_variant_t(u"x'); delete from salebillvouch; --"), "x'); delet"},
    };
    LONG id = 1;
    for (const auto& c : cases) {
        ledger_.AddStandardInvoice(id);
        control_->SetInfoTypeCode(c.code);
        EXPECT_EQ(SaveBill(id).result, VARIANT_TRUE) << c.stored;
        EXPECT_EQ(ledger_.Marks(id), (InvoiceMarks{"00012345", c.stored}));
        ++id;
    }
    // A Null type code fails after the success message was set, and the invoice keeps its unissued
    // marks.
    _variant_t null;
    null.vt = VT_NULL;
    ledger_.AddStandardInvoice(id);
    control_->SetInfoTypeCode(null);
    const Outcome outcome = SaveBill(id);
    EXPECT_EQ(outcome.result, VARIANT_FALSE);
    EXPECT_EQ(outcome.errMsg.rfind("金税:开票成功", 0), 0u);
    EXPECT_EQ(ledger_.Marks(id), kUnissued);
}

// Every control member and every ledger call, failing in turn: the call
// answers False with what errMsg held followed by the failure's description,
// and the ledger stays as it was.
TEST_P(SaveBillTest, AnySingleStepFailingLeavesTheLedgerUnchanged) {
    // Issuing 1002 first records which members this edition calls; 1001 is then issued once per
    // member, each time with that member failing.
    ledger_.AddStandardInvoice(1001);
    ledger_.AddStandardInvoice(1002);
    ASSERT_EQ(SaveBill(1002).result, VARIANT_TRUE);  // learn the members the edition calls
    std::vector<std::string> members;
    for (const auto& entry : control_->Log()) {
        // The member is the text before the first '=', '(' or '?', e.g. "InfoKind" from
        // "InfoKind=I2:0".
        const std::string member = entry.substr(0, entry.find_first_of("=(?"));
        if (std::find(members.begin(), members.end(), member) == members.end()) members.push_back(member);
    }
    // At least 25 distinct members show the learning run went through the whole issue.
    ASSERT_GE(members.size(), 25u);

    for (const auto& member : members) {
        RecordingTaxCard* control = nullptr;
        // A fresh control per member keeps each FailOn alone in its case.
        IDispatchPtr failing = RecordingTaxCard::Create(&control);
        control->FailOn(member);
        ASSERT_EQ(bridge_->putref_m_ObjTaxCardX(failing), S_OK);
        StatementRecorder statements;
        const Outcome outcome = SaveBill(1001, u"调用前");
        // InfoNumber and InfoTypeCode are read only after RetCode was read as success, so errMsg
        // already holds the success message.
        const bool afterSuccess = member == "InfoNumber" || member == "InfoTypeCode";
        EXPECT_EQ(outcome.hr, S_OK) << member;
        EXPECT_EQ(outcome.result, VARIANT_FALSE) << member;
        EXPECT_EQ(outcome.errMsg,
                  (afterSuccess ? "金税:开票成功" : "调用前") + RecordingTaxCard::FailureDescription(member))
            << member;
        EXPECT_EQ(statements.Log().back(), "RollbackTrans") << member;
        EXPECT_EQ(ledger_.Marks(1001), kUnissued) << member;
        ASSERT_EQ(bridge_->putref_m_ObjTaxCardX(taxCard_), S_OK);
        // Putting the shared control back must drop the bridge's reference to the failing one,
        // leaving only the local pointer's.
        EXPECT_EQ(control->References(), 1u) << member;
        // From Invoice on the card may hold the invoice, and its record stays
        // (pending_issue_test.cpp); the next case starts without it.
        ASSERT_EQ(bridge::IssueRecords(ledger_.Database().ConnectionString()).Remove(1001), ERROR_SUCCESS);
    }

    // occurrence counts statements of one kind, so the second Execute is the write-back and the
    // second Query the lines query.
    const struct {
        StatementKind kind;
        int occurrence;
        const char* step;
        std::string before;  // what errMsg holds when the step fails
    } ledgerSteps[] = {
        {StatementKind::BeginTrans, 1, "begin", "调用前"},
        {StatementKind::Execute, 1, "claim", "调用前"},
        {StatementKind::Query, 1, "header", "调用前"},
        {StatementKind::Query, 2, "lines", "调用前"},
        {StatementKind::Execute, 2, "update", "金税:开票成功"},
        {StatementKind::CommitTrans, 1, "commit", "金税:开票成功"},
    };
    for (const auto& step : ledgerSteps) {
        StatementRecorder statements;
        statements.FailOn(step.kind, step.occurrence);
        const Outcome outcome = SaveBill(1001, u"调用前");
        EXPECT_EQ(outcome.result, VARIANT_FALSE) << step.step;
        // errMsg is what it held when the step failed, followed by the E_FAIL description.
        EXPECT_EQ(outcome.errMsg, step.before + DescriptionOf(E_FAIL)) << step.step;
        // The call's own transaction is rolled back; when none could be begun,
        // nothing is rolled back.
        EXPECT_EQ(statements.Log().back(),
                  step.kind == StatementKind::BeginTrans ? "BeginTrans" : "RollbackTrans")
            << step.step;
        EXPECT_EQ(ledger_.Marks(1001), kUnissued) << step.step;
    }

    // A column the ledger no longer has: the field look-up fails. (1001 is
    // issued on the card by now, its write-back pending: another invoice.)
    ledger_.AddStandardInvoice(1003);
    // Dropping itax makes the tax field's look-up fail for each line; the message keeps the
    // caller's text as its prefix.
    ledger_.Run("alter table SaleBillVouchZW drop column itax");
    const Outcome outcome = SaveBill(1003, u"调用前");
    EXPECT_EQ(outcome.result, VARIANT_FALSE);
    EXPECT_EQ(outcome.errMsg.rfind("调用前", 0), 0u);
    EXPECT_GT(outcome.errMsg.size(), std::string("调用前").size());
    EXPECT_EQ(ledger_.Marks(1003), kUnissued);
}

// The provider's error for a closed connection is appended to the caller's text, and the control
// is never called.
TEST_P(SaveBillTest, AClosedConnectionAnswersFalseWithItsError) {
    ledger_.AddStandardInvoice(1001);
    _ConnectionPtr closed = ledger_.Connect();
    closed->Close();
    const Outcome outcome = Call(&_clsCorvane::SaveBill, closed, 1001, u"调用前");
    EXPECT_EQ(outcome.hr, S_OK);
    EXPECT_EQ(outcome.result, VARIANT_FALSE);
    EXPECT_EQ(outcome.errMsg, "调用前Operation is not allowed when the object is closed.");
    EXPECT_TRUE(control_->Log().empty());
}

TEST_P(SaveBillTest, TheCallersOwnTransactionIsLeftAlone) {
    ledger_.AddStandardInvoice(1001);
    cn_->BeginTrans();
    cn_->Execute("update salebillvouch set cMemo = 'pending' where SBVID = 1001", nullptr,
                 adExecuteNoRecords);
    const Outcome outcome = SaveBill(1001);
    EXPECT_EQ(outcome.result, VARIANT_FALSE);
    // SaveBill cannot begin its own transaction while the caller's is open, and answers False with
    // the provider's message.
    EXPECT_EQ(outcome.errMsg, "Only one transaction can be active on this session.");
    // The caller's uncommitted update survives the failed call and is committed here.
    cn_->CommitTrans();  // still the caller's to end
    _RecordsetPtr memo;
    memo.CreateInstance(__uuidof(Recordset));
    memo->Open("select cMemo from salebillvouch where SBVID = 1001", _variant_t(static_cast<IDispatch*>(cn_)),
               adOpenForwardOnly, adLockReadOnly, -1);
    EXPECT_EQ(_bstr_t(memo->GetFields()->GetItem("cMemo")->GetValue()).utf8(), "pending");
}

TEST_P(SaveBillTest, NegativeIdsAreNamedWithTheirSign) {
    ledger_.AddStandardInvoice(-7);
    StatementRecorder statements;
    EXPECT_EQ(SaveBill(-7).result, VARIANT_TRUE);
    // Index 1 is the claim update and index 3 the lines query; the id appears with its minus sign.
    EXPECT_EQ(statements.Log()[1], "Execute:update salebillvouch set cSBVCode=cSBVCode where sbvid=-7");
    EXPECT_EQ(statements.Log()[3], "Query:select * from SaleBillVouchZW where sbvid=-7");
    EXPECT_EQ(ledger_.Marks(-7), (InvoiceMarks{"00012345", "1100041140"}));
}

// The ledger application may call late-bound, through IDispatch, with every
// argument by reference.
TEST_P(SaveBillTest, LateBoundCallByName) {
    ledger_.AddStandardInvoice(1001);
    IDispatchPtr object(bridge_);
    _Connection* connection = cn_;
    LONG id = 1001;
    _bstr_t message(u"调用前");
    // DISPPARAMS lists arguments in reverse, so args[2] is the connection, args[1] the id and
    // args[0] the message, each by reference.
    VARIANT args[3];  // last argument first
    args[2].vt = VT_DISPATCH | VT_BYREF;
    args[2].ppdispVal = reinterpret_cast<IDispatch**>(&connection);
    args[1].vt = VT_I4 | VT_BYREF;
    args[1].plVal = &id;
    args[0].vt = VT_BSTR | VT_BYREF;
    args[0].pbstrVal = &message.GetBSTR();
    DISPPARAMS params{args, nullptr, 3, 0};
    // The mixed case checks that the name is matched without regard to case.
    LPOLESTR name = const_cast<LPOLESTR>(u"saveBILL");
    DISPID dispid = 0;
    ASSERT_EQ(object->GetIDsOfNames(IID_NULL, &name, 1, 0, &dispid), S_OK);
    EXPECT_EQ(dispid, 0x60030001);
    _variant_t result;
    ASSERT_EQ(object->Invoke(dispid, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.vt, VT_BOOL);
    EXPECT_EQ(result.boolVal, VARIANT_TRUE);
    // The result message comes back through the by-reference BSTR.
    EXPECT_EQ(message.utf8(), "金税:开票成功");
    EXPECT_EQ(ledger_.Marks(1001), (InvoiceMarks{"00012345", "1100041140"}));
}

// Every test above runs on both editions.
CORVANE_BRIDGE_INSTANTIATE(SaveBillTest, CORVANE_BOTH_EDITIONS);

// The current edition tells the control the invoice kind; the earlier one issues type 26 only.
using CurrentEditionSaveBillTest = BridgeTest;

// Type 26 gives kind 0; type 27 and a Null type both give kind 2.
TEST_P(CurrentEditionSaveBillTest, TheInvoiceKindFollowsTheVoucherType) {
    if (edition() == Edition::Earlier)
        GTEST_SKIP() << "the earlier edition issues type 26 only, without a kind";
    const struct {
        std::optional<std::string> type;
        const char* kind;
    } cases[] = {{"26", "InfoKind=I2:0"}, {"27", "InfoKind=I2:2"}, {std::nullopt, "InfoKind=I2:2"}};
    LONG id = 1;
    for (const auto& c : cases) {
        ledger_.AddStandardInvoice(id, {{"cvouchtype", c.type}});
        control_->ClearLog();
        ASSERT_EQ(SaveBill(id++).result, VARIANT_TRUE);
        EXPECT_EQ(EntriesOf(control_->Log(), "InfoKind"), std::vector<std::string>{c.kind});
    }
}

// The seller's texts go out as SetDWInfor stored them: also when it answered
// False for a missing one, and never trimmed.
CORVANE_BRIDGE_INSTANTIATE(CurrentEditionSaveBillTest, testing::Values(Edition::Current));

}  // namespace
}  // namespace corvane::test
