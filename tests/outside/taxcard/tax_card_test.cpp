// TaxCardX through its registration and late-bound IDispatch calls by name,
// exactly as the invoice bridge drives it: texts as VT_BSTR or VT_NULL, kinds
// as VT_I2, numbers as field objects, the voiding number as VT_R8.
#include <comdef.h>
#include <corvane/comdisp.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "ReturnCodes.h"
#include "TaxCardBook.h"
#include "fake_field.h"
#include "scratch_dir.h"
#include "test_env.h"

namespace taxcard {
namespace {

using corvane::test::ScratchDir;
using test::DecimalValue;
using test::FakeField;
using test::NullValue;

using EntryPoint = HRESULT(STDAPICALLTYPE*)();

// Each test gets its own scratch registry, book path, fixed issue date and permission to create
// the book. It then registers the server and creates TaxCardX.TaxCard by ProgID in a
// single-threaded apartment.
class TaxCardTest : public testing::Test {
protected:
    void SetUp() override {
        // The settings are in the environment before registration and creation, so the card
        // created below sees them. The fixed date makes the month checks repeatable.
        setenv("CORVANE_REGISTRY", dir_.File("registry").c_str(), 1);
        setenv("CORVANE_TAXCARD_DB", book_.c_str(), 1);
        setenv("CORVANE_TAXCARD_DATE", "2006-01-15", 1);
        setenv("CORVANE_TAXCARD_CREATE", "1", 1);
        // A script setting left behind would make the card answer from the script instead of doing
        // its own work.
        unsetenv("CORVANE_TAXCARD_SCRIPT");
        ASSERT_EQ(CallServer("DllRegisterServer"), S_OK);
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ASSERT_EQ(card_.CreateInstance(u"TaxCardX.TaxCard"), S_OK);
    }
    void TearDown() override {
        // The card is released before CoUninitialize, since an interface pointer must not outlive
        // its apartment.
        card_ = nullptr;
        CoUninitialize();
    }

    // Loads the server, runs one exported entry point that takes no arguments, and unloads it
    // again. A missing library or export gives E_FAIL.
    HRESULT CallServer(const char* entry) {
        HMODULE module = LoadLibrary(server_.c_str());
        if (module == nullptr) return E_FAIL;
        auto proc = reinterpret_cast<EntryPoint>(GetProcAddress(module, entry));
        const HRESULT hr = proc ? proc() : E_FAIL;
        FreeLibrary(module);
        return hr;
    }

    // Put, Call and Get bind by name at each call, as the bridge does. A failing call throws
    // _com_error, which several tests catch to read its HRESULT and description.
    void Put(const char16_t* member, const _variant_t& value) { _com_put_property(card_, member, value); }
    void Call(const char16_t* member) { _com_call_method(card_, member); }
    _variant_t Get(const char16_t* member) { return _com_get_property(card_, member); }
    long RetCode() { return static_cast<LONG>(Get(u"RetCode")); }
    // Wraps a value in a field object, the form in which the bridge passes numbers and sometimes
    // texts.
    static _variant_t Field(const _variant_t& value) {
        return _variant_t(FakeField::Holding(value).GetInterfacePtr());
    }

    // The header of the sample invoice, as the bridge puts it.
    void PutHeader() {
        // InvInfoInit starts a fresh header, and ClearInvList empties the line list after it, so
        // each invoice begins without lines from an earlier one.
        Call(u"InvInfoInit");
        Put(u"InfoKind", _variant_t(SHORT(0)));
        Put(u"InfoClientName", _variant_t(u"上海恒通机械有限公司"));
        Put(u"InfoClientTaxCode", _variant_t(u"310101123456789"));
        Put(u"InfoClientBankAccount", _variant_t(u"工商银行上海分行1001234509876543210"));
        Put(u"InfoClientAddressPhone", _variant_t(u"上海市浦东新区张江路88号021-58001234"));
        // The rate arrives as 13.0000, a percentage with four decimals, and the book later shows
        // it as 0.13.
        Put(u"InfoTaxRate", Field(DecimalValue(u"13.0000")));
        Put(u"InfoNotes", _variant_t(u""));
        Put(u"InfoInvoicer", _variant_t(u"李会计"));
        Put(u"InfoSellerBankAccount", _variant_t(u"建设银行北京分行 11001234567890"));
        Put(u"InfoSellerAddressPhone", _variant_t(u"北京市海淀区中关村大街1号 010-62001234"));
        Call(u"ClearInvList");
    }
    void PutLine(const char16_t* quantity, const char16_t* price, const char16_t* amount,
                 const char16_t* tax) {
        // Each line is opened by InvListInit, filled member by member, and added by AddInvList.
        Call(u"InvListInit");
        Put(u"ListGoodsName", _variant_t(u"不锈钢螺栓"));
        Put(u"ListTaxItem", _variant_t(u"1501"));
        Put(u"ListStandard", _variant_t(u"M8×40"));
        Put(u"ListUnit", _variant_t(u"箱"));
        Put(u"ListNumber", Field(DecimalValue(quantity)));
        Put(u"ListPrice", Field(DecimalValue(price)));
        Put(u"ListAmount", Field(DecimalValue(amount)));
        Put(u"ListPriceKind", _variant_t(SHORT(0)));
        Put(u"ListTaxAmount", Field(DecimalValue(tax)));
        Call(u"AddInvList");
    }
    long IssueSample() {
        PutHeader();
        // 10 × 85.5 = 855.00 and 13% of that is 111.15, so the sample passes the sum checks.
        PutLine(u"10", u"85.5", u"855.00", u"111.15");
        Call(u"Invoice");
        return RetCode();
    }

    ScratchDir dir_{"taxcardx"};
    // The book lies in a directory that does not exist yet, so an issue has to create both.
    std::string book_ = dir_.File("card/taxcard.db");
    std::string server_ = corvane::test::BuildDir() + "/outside/TaxCardX.so";
    IDispatchPtr card_;
};

TEST_F(TaxCardTest, IssuesAndNumbersInvoicesIntoItsBook) {
    ASSERT_EQ(IssueSample(), kIssued);
    const _variant_t number = Get(u"InfoNumber");
    EXPECT_EQ(number.vt, VT_I4);
    // A fresh roll starts at 1, and the number comes back as a four-byte integer.
    EXPECT_EQ(static_cast<LONG>(number), 1);
    EXPECT_EQ(_bstr_t(Get(u"InfoTypeCode")), _bstr_t(u"1100061140"));
    ASSERT_EQ(IssueSample(), kIssued);
    EXPECT_EQ(static_cast<LONG>(Get(u"InfoNumber")), 2);

    TaxCardBook book = TaxCardBook::OpenForReading(book_);
    const auto invoices = book.Invoices();
    ASSERT_EQ(invoices.size(), 2u);
    EXPECT_EQ(invoices[0].issueDate, "2006-01-15");
    EXPECT_EQ(invoices[0].clientName, "上海恒通机械有限公司");
    EXPECT_EQ(invoices[0].sellerBankAccount, "建设银行北京分行 11001234567890");
    // The totals are those of this single line, 855.00 and 111.15. The price keeps the text 85.5,
    // as it was put.
    EXPECT_EQ(invoices[0].amount, "855.00");
    EXPECT_EQ(invoices[0].tax, "111.15");
    EXPECT_EQ(invoices[0].rate, "0.13");
    EXPECT_EQ(book.Lines(invoices[0].id).at(0).price, "85.5");
}

TEST_F(TaxCardTest, AnswersRefusalsInRetCodeWithAReason) {
    PutHeader();
    // Without lines the card refuses the invoice as malformed, and RetMsg must contain the
    // expected phrase.
    Call(u"Invoice");  // no lines
    EXPECT_EQ(RetCode(), kInvoiceMalformed);
    EXPECT_NE(_bstr_t(Get(u"RetMsg")).utf8().find("商品行"), std::string::npos);

    PutHeader();
    // 120.00 is 8.85 above 111.15, far past the six-fen tolerance, so the sums disagree.
    PutLine(u"10", u"85.5", u"855.00", u"120.00");
    Call(u"Invoice");
    EXPECT_EQ(RetCode(), kAmountsDisagree);
    // A refused invoice leaves InfoNumber at 0. Since nothing was issued, the book file was never
    // even made.
    EXPECT_EQ(static_cast<LONG>(Get(u"InfoNumber")), 0);
    EXPECT_FALSE(std::filesystem::exists(book_)) << "a refused invoice never reaches the book";
}

TEST_F(TaxCardTest, RefusesNullWhereItNeedsTextOrANumber) {
    Call(u"InvInfoInit");
    // Plain null, a field holding null, and a text where a number is wanted are each refused at
    // Put with DISP_E_TYPEMISMATCH, and the error description names the member.
    const std::pair<const char16_t*, _variant_t> refused[] = {
        {u"InfoClientName", NullValue()},
        {u"InfoInvoicer", Field(NullValue())},
        {u"ListUnit", NullValue()},
        {u"ListNumber", Field(NullValue())},
        {u"ListPrice", _variant_t(u"八十五")},
    };
    for (const auto& [member, value] : refused) {
        try {
            Put(member, value);
            ADD_FAILURE() << _bstr_t(member).utf8() << " took the value";
        } catch (const _com_error& error) {
            EXPECT_EQ(error.Error(), DISP_E_TYPEMISMATCH);
            EXPECT_NE(error.Description().utf8().find(_bstr_t(member).utf8()), std::string::npos)
                << error.Description().utf8();
        }
    }
    // Texts may come as field objects too.
    Put(u"InfoNotes", Field(_variant_t(u"合同 HT-2006-017")));
}

TEST_F(TaxCardTest, VoidsOnceAndOnlyInTheCurrentMonth) {
    ASSERT_EQ(IssueSample(), kIssued);
    // The number goes in as a double and the type code as a field object, the way the bridge
    // passes them when voiding.
    auto cancel = [&](double number, const char16_t* typeCode) {
        Put(u"InfoNumber", _variant_t(number));
        Put(u"InfoTypeCode", Field(_variant_t(typeCode)));
        Put(u"InfoKind", _variant_t(SHORT(0)));
        Call(u"CancelInv");
        return RetCode();
    };
    EXPECT_EQ(cancel(2, u"1100061140"), kNotInMonthBook);
    // 1.5 is no whole number and matches no invoice, so it answers like a wrong number.
    EXPECT_EQ(cancel(1.5, u"1100061140"), kNotInMonthBook);
    EXPECT_EQ(cancel(1, u"1100061140"), kVoided);
    EXPECT_EQ(cancel(1, u"1100061140"), kAlreadyVoided);
    EXPECT_TRUE(TaxCardBook::OpenForReading(book_).Invoices().at(0).voided);

    ASSERT_EQ(IssueSample(), kIssued);
    // Setting IssueDate moves the card into February, so the January invoice numbered 2 lies
    // outside the month and cannot be voided.
    Put(u"IssueDate", _variant_t(u"2006-02-01"));
    EXPECT_EQ(cancel(2, u"1100061140"), kNotInMonthBook);
}

TEST_F(TaxCardTest, SettingsChangeWhereAndFromWhichNumberItIssues) {
    const std::string other = dir_.File("other.db");
    // DatabasePath and FirstNumber set on the object take effect for the next issue: the first
    // invoice gets 12345678 and lands in the other file.
    Put(u"DatabasePath", _variant_t(other.c_str()));
    Put(u"FirstNumber", _variant_t(LONG(12345678)));
    ASSERT_EQ(IssueSample(), kIssued);
    EXPECT_EQ(static_cast<LONG>(Get(u"InfoNumber")), 12345678);
    EXPECT_EQ(TaxCardBook::OpenForReading(other).Invoices().size(), 1u);

    // Each value here throws at Put: FirstNumber 0, a nine-digit FirstNumber, a day that no
    // calendar has, and an empty path.
    const std::pair<const char16_t*, _variant_t> refused[] = {
        {u"FirstNumber", _variant_t(LONG(0))},
        {u"FirstNumber", _variant_t(LONG(100000000))},
        {u"IssueDate", _variant_t(u"2006-02-30")},
        {u"DatabasePath", _variant_t(u"")},
    };
    for (const auto& [member, value] : refused) {
        EXPECT_THROW(Put(member, value), _com_error) << _bstr_t(member).utf8();
    }
}

TEST_F(TaxCardTest, ABookItCannotOpenIsACardStateError) {
    // A plain file stands where the book's directory should be, so the book cannot be opened.
    // Issuing then answers kCardStateBefore and voiding kVoidFailed, both through RetCode instead
    // of a COM error.
    ScratchDir::Write(dir_.File("not-a-directory"), "x");
    Put(u"DatabasePath", _variant_t(dir_.File("not-a-directory/taxcard.db").c_str()));
    EXPECT_EQ(IssueSample(), kCardStateBefore);
    Put(u"InfoNumber", _variant_t(1.0));
    Put(u"InfoTypeCode", _variant_t(u"1100061140"));
    Call(u"CancelInv");
    EXPECT_EQ(RetCode(), kVoidFailed);
}

TEST_F(TaxCardTest, ScriptedAnswersTakeThePlaceOfItsOwnWork) {
    const std::string script = dir_.File("script.txt");
    // Each script line answers one call of that name, in order. It gives either a return code with
    // optional member values, or an error with an HRESULT and a message.
    ScratchDir::Write(script,
                      "Invoice 4011 InfoNumber=1234567890 InfoTypeCode=110024114099\n"
                      "Invoice 4011 InfoNumber=12A InfoTypeCode=null\n"
                      "Invoice 4013\n"
                      "CancelInv error 0x80004005 金税卡忙\n");
    setenv("CORVANE_TAXCARD_SCRIPT", script.c_str(), 1);
    // A new card is created once the script setting is in place.
    ASSERT_EQ(card_.CreateInstance(u"TaxCardX.TaxCard"), S_OK);

    // Nothing is checked: an invoice without lines is "issued" as scripted.
    PutHeader();
    Call(u"Invoice");
    EXPECT_EQ(RetCode(), kIssued);
    // The scripted number does not fit the four-byte integer used for card-issued numbers.
    _variant_t number = Get(u"InfoNumber");
    EXPECT_EQ(number.vt, VT_R8);  // beyond nine digits
    EXPECT_EQ(static_cast<double>(number), 1234567890.0);
    EXPECT_EQ(_bstr_t(Get(u"InfoTypeCode")), _bstr_t(u"110024114099"));
    // RetMsg echoes the script line that produced the answer, behind a fixed prefix.
    EXPECT_EQ(_bstr_t(Get(u"RetMsg")).utf8(),
              "应答脚本：Invoice 4011 InfoNumber=1234567890 InfoTypeCode=110024114099");

    Call(u"Invoice");
    number = Get(u"InfoNumber");
    EXPECT_EQ(number.vt, VT_BSTR);
    EXPECT_EQ(_bstr_t(number), _bstr_t(u"12A"));
    // A scripted value that is not a number comes back as text, and null comes back as VT_NULL,
    // exactly as written.
    EXPECT_EQ(Get(u"InfoTypeCode").vt, VT_NULL);

    Call(u"Invoice");
    EXPECT_EQ(RetCode(), 4013);
    // A scripted refusal code leaves InfoNumber at 0, as a real refusal does.
    EXPECT_EQ(static_cast<LONG>(Get(u"InfoNumber")), 0);

    try {
        Call(u"CancelInv");
        ADD_FAILURE() << "CancelInv did not fail";
    } catch (const _com_error& error) {
        // An error line throws with its HRESULT and uses the rest of the line as the description.
        EXPECT_EQ(error.Error(), E_FAIL);
        EXPECT_EQ(error.Description().utf8(), "金税卡忙");
    }
    // Each answer is removed from the file once used, so after four calls the script is empty, and
    // no scripted issue created the book.
    EXPECT_EQ(ScratchDir::Read(script), "");
    EXPECT_FALSE(std::filesystem::exists(book_)) << "a scripted answer never reaches the book";

    // The script used up, the card works as usual again.
    EXPECT_EQ(IssueSample(), kIssued);

    ScratchDir::Write(script, "Invoice 4011 InfoNumber\n");
    try {
        Call(u"Invoice");
        ADD_FAILURE() << "a script it cannot read was taken";
    } catch (const _com_error& error) {
        EXPECT_EQ(error.Error(), E_INVALIDARG);
        EXPECT_NE(error.Description().utf8().find("answer script " + script + ", line 1: "),
                  std::string::npos)
            << error.Description().utf8();
    }
}

TEST_F(TaxCardTest, MakesNoBookUnlessTheSettingAsks) {
    // Without the create setting, a missing book is a card-state error whose RetMsg names the
    // path. Voiding fails too, and the book's directory is never made.
    unsetenv("CORVANE_TAXCARD_CREATE");
    ASSERT_EQ(card_.CreateInstance(u"TaxCardX.TaxCard"), S_OK);
    EXPECT_EQ(IssueSample(), kCardStateBefore);
    EXPECT_NE(_bstr_t(Get(u"RetMsg")).utf8().find("there is no tax-card book " + book_), std::string::npos)
        << _bstr_t(Get(u"RetMsg")).utf8();
    Put(u"InfoNumber", _variant_t(1.0));
    Put(u"InfoTypeCode", _variant_t(u"1100061140"));
    Call(u"CancelInv");
    EXPECT_EQ(RetCode(), kVoidFailed);
    EXPECT_FALSE(std::filesystem::exists(dir_.File("card")));
}

TEST_F(TaxCardTest, UnregisteringRemovesTheProgId) {
    card_ = nullptr;
    // The card is released and unused libraries are freed before the server is unregistered.
    CoFreeUnusedLibraries();
    ASSERT_EQ(CallServer("DllUnregisterServer"), S_OK);
    CLSID clsid;
    // Once unregistered, the ProgID no longer resolves, and CLSIDFromProgID gives
    // CO_E_CLASSSTRING.
    EXPECT_EQ(CLSIDFromProgID(u"TaxCardX.TaxCard", &clsid), CO_E_CLASSSTRING);
}

}  // namespace
}  // namespace taxcard
