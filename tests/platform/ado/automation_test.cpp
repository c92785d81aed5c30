// The automation objects on either provider, as the bridge and the ledger use
// them: open modes, EOF/BOF and counts, field look-up and values of every
// kind, transactions seen from a second connection, errors as automation
// errors with the database's message, closed and terminated connections, and
// fields read late-bound through their default member. Every case ends with
// every object released (DllCanUnloadNow).
#include <gtest/gtest.h>

#include "adodb.h"
#include <corvane/comdisp.h>
#include <corvane/bstrutf8.h>
#include <corvane/adoerror.h>
#include "scratch_database.h"

// Declared here and not taken from a header so that the tests can reach the layer's class
// factories and its unload check directly: Create gets every Connection and Recordset through
// DllGetClassObject, and TearDown checks DllCanUnloadNow after each case.
STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);
STDAPI DllCanUnloadNow();

namespace {

using corvane::test::Provider;
using corvane::test::ScratchDatabase;

// The HRESULT and UTF-8 description of a caught _com_error. The defaults, S_OK and an empty text,
// mean that the call did not throw, so a call that should have failed but succeeded shows up as a
// mismatched hr.
struct Failure {
    HRESULT hr = S_OK;
    std::string description;
};

// Runs the call and turns only a thrown _com_error into a Failure. Any other exception passes
// through to gtest, and a call that returns normally gives the default Failure.
template <typename Call>
Failure FailureOf(Call&& call) {
    try {
        call();
    } catch (const _com_error& error) {
        return {error.Error(), error.Description().utf8()};
    }
    return {};
}

// A new object of one of the layer's classes, through its class factory.
template <class Pointer>
Pointer Create(REFCLSID clsid) {
    IClassFactoryPtr factory;
    // EXPECT rather than ASSERT because gtest's ASSERT macros may only be used in functions
    // returning void. The factory smart pointer is released on return, so it does not keep the
    // layer loaded past DllCanUnloadNow.
    EXPECT_EQ(DllGetClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    Pointer object;
    // Pointer::GetIID() gives the interface of the smart-pointer type, so Create<_RecordsetPtr>
    // asks the factory for _Recordset.
    EXPECT_EQ(factory->CreateInstance(nullptr, Pointer::GetIID(), reinterpret_cast<void**>(&object)), S_OK);
    return object;
}

// The exact text of a VT_DECIMAL: its 96-bit mantissa with the point placed
// by its scale, trailing zeros kept.
std::string DecimalText(const VARIANT& value) {
    // __extension__ keeps a pedantic build from warning about the compiler's 128-bit integer,
    // which is wide enough for the 96-bit mantissa.
    __extension__ typedef unsigned __int128 Wide;
    const DECIMAL& decimal = value.decVal;
    // Hi32 fills bits 64 to 95 and Lo64 the low 64 bits.
    Wide mantissa = (Wide{decimal.Hi32} << 64) | decimal.Lo64;
    std::string digits;
    // do-while so that a zero mantissa still yields the single digit "0".
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(mantissa % 10)));
        mantissa /= 10;
    } while (mantissa != 0);
    // Pads with zeros so that at least one digit comes before the point. Example: mantissa 5 with
    // scale 2 gives "5", which becomes "005" and then "0.05".
    if (digits.size() <= decimal.scale) digits.insert(0, decimal.scale + 1 - digits.size(), '0');
    if (decimal.scale > 0) digits.insert(digits.size() - decimal.scale, ".");
    // Only the sign bit is tested. The digits themselves carry no sign.
    return (decimal.sign & DECIMAL_NEG ? "-" : "") + digits;
}

// The layer's HRESULTs for a closed object and for a missing current record, computed once and
// compared against in many cases below.
const HRESULT kObjectClosed = AdoErrorHResult(adErrObjectClosed);
const HRESULT kNoCurrentRecord = AdoErrorHResult(adErrNoCurrentRecord);

// Each case runs on both providers against a fresh scratch database. It is seeded with three
// customers (C3 with a NULL name), invoice header 1234 for C1, and one line of 1234 holding
// numbers that are later checked digit for digit.
class AutomationTest : public testing::TestWithParam<Provider> {
protected:
    void SetUp() override {
        CORVANE_REQUIRE_DATABASE(database_);
        // initialized_ is set only once COM initialization has succeeded, so TearDown pairs
        // CoUninitialize with a successful CoInitializeEx.
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        initialized_ = true;
        cn_ = OpenConnection();
        // The schema must exist before the seed rows below can be inserted.
        cn_->Execute(_bstr_t(database_.SchemaScript()), nullptr, adCmdText | adExecuteNoRecords);
        // A single Execute carries several statements separated by semicolons. The line's quantity
        // and money have 15 significant digits each and must come back unchanged as decimals.
        cn_->Execute(
            "insert into Customer (cCusCode, cCusName) values ('C1', '华东电子');"
            "insert into Customer (cCusCode, cCusName) values ('C2', 'Beta');"
            "insert into Customer (cCusCode, cCusName) values ('C3', NULL);"
            "insert into salebillvouch (SBVID, cCusCode, dDate) values (1234, 'C1', '2024-03-05');"
            "insert into SaleBillVouchZW (SBVID, cInvName, iquantity, imoney, iTaxRate) values"
            " (1234, '笔记本电脑', 12345678901.2345, -1234567890123.45, 17)",
            nullptr, adExecuteNoRecords);
    }

    void TearDown() override {
        // The fixture's own connection is released first. Otherwise it would still count as a live
        // object when DllCanUnloadNow is checked.
        cn_ = nullptr;
        if (!initialized_) return;
        // By now the test body's locals are gone, so any object still counted was leaked by the
        // layer or by the test.
        EXPECT_EQ(DllCanUnloadNow(), S_OK) << "an object of the layer is still alive";
        CoUninitialize();
    }

    _ConnectionPtr OpenConnection() {
        _ConnectionPtr connection = Create<_ConnectionPtr>(CLSID_Connection);
        // User and password are left empty, so the connection string alone supplies them. A user
        // given here overrides it, as the last PostgreSQL case shows.
        connection->Open(_bstr_t(database_.ConnectionString()), "", "", adConnectUnspecified);
        return connection;
    }

    // Defaults to a server-side cursor with type and lock unspecified. The location is set before
    // Open because changing it on an open recordset fails with adErrObjectOpen.
    _RecordsetPtr Open(const char* sql, CursorTypeEnum cursor = adOpenUnspecified,
                       LockTypeEnum lock = adLockUnspecified, CursorLocationEnum location = adUseServer) {
        _RecordsetPtr rs = Create<_RecordsetPtr>(CLSID_Recordset);
        rs->PutCursorLocation(location);
        // The fixture's connection is passed as a VT_DISPATCH variant. Options -1 leaves the
        // command type unspecified.
        rs->Open(_variant_t(sql), _variant_t(static_cast<IDispatch*>(cn_.GetInterfacePtr())), cursor, lock,
                 -1);
        return rs;
    }

    // Counts through the given connection, so a second connection's view of uncommitted work can
    // be checked.
    LONG CustomerCount(const _ConnectionPtr& connection) {
        _RecordsetPtr rs = connection->Execute("select count(*) as n from Customer", nullptr, adCmdText);
        // The column is aliased n but looked up as "N", which relies on field names matching in
        // any case. The variant is converted to LONG, whatever integer kind the provider returns.
        return rs->GetFields()->GetItem("N")->GetValue();
    }

    bool OnPostgres() const { return GetParam() == Provider::PostgreSQL; }

    // gtest makes GetParam available while the fixture is being constructed, so the scratch
    // database for the provider is created before SetUp.
    ScratchDatabase database_{GetParam()};
    bool initialized_ = false;
    _ConnectionPtr cn_;
};

// Each row gives a requested location, cursor and lock, then the cursor type actually served and
// the record count. Forward-only cursors report -1, static ones the true count of 3. A keyset
// request is served as static, and every mode reports a read-only lock.
TEST_P(AutomationTest, EveryOpenModeServesItsCursorAndCount) {
    struct Mode {
        CursorLocationEnum location;
        CursorTypeEnum cursor;
        LockTypeEnum lock;
        CursorTypeEnum served;
        LONG count;
    } modes[] = {
        {adUseServer, adOpenUnspecified, adLockUnspecified, adOpenForwardOnly, -1},  // the issue header
        {adUseServer, adOpenForwardOnly, adLockReadOnly, adOpenForwardOnly, -1},     // the void query
        {adUseServer, adOpenStatic, adLockReadOnly, adOpenStatic, 3},                // the issue lines
        {adUseClient, adOpenUnspecified, adLockUnspecified, adOpenStatic, 3},
        {adUseServer, adOpenKeyset, adLockOptimistic, adOpenStatic, 3},
    };
    for (const Mode& mode : modes) {
        SCOPED_TRACE(testing::Message() << "cursor " << mode.cursor << " at " << mode.location);
        _RecordsetPtr rs =
            Open("select cCusCode from Customer order by cCusCode", mode.cursor, mode.lock, mode.location);
        EXPECT_EQ(rs->GetState(), adStateOpen);
        EXPECT_EQ(rs->GetCursorType(), mode.served);
        EXPECT_EQ(rs->GetLockType(), adLockReadOnly);
        // -1 means the count is unknown on a forward-only cursor, not that the result is empty.
        EXPECT_EQ(rs->GetRecordCount(), mode.count);
        EXPECT_FALSE(rs->GetBOF());
        std::vector<std::string> codes;
        while (!rs->GetEndOfFile()) {
            codes.push_back(_bstr_t(rs->GetFields()->GetItem("cCusCode")->GetValue()).utf8());
            rs->MoveNext();
        }
        EXPECT_EQ(codes, (std::vector<std::string>{"C1", "C2", "C3"}));
        // Past EOF, both moving and reading a field fail with no current record, rather than
        // returning an empty value.
        EXPECT_EQ(FailureOf([&] { rs->MoveNext(); }).hr, kNoCurrentRecord);
        EXPECT_EQ(FailureOf([&] { rs->GetFields()->GetItem(0L)->GetValue(); }).hr, kNoCurrentRecord);
        rs->Close();
        EXPECT_EQ(rs->GetState(), adStateClosed);
        // After Close even the EOF query fails, with the closed-object error.
        EXPECT_EQ(FailureOf([&] { rs->GetEndOfFile(); }).hr, kObjectClosed);
    }
}

// With no rows, BOF and EOF are both true on either cursor. A static cursor counts 0 while
// forward-only still reports -1.
TEST_P(AutomationTest, RecordsetWithoutRowsIsAtBothEnds) {
    for (CursorTypeEnum cursor : {adOpenForwardOnly, adOpenStatic}) {
        _RecordsetPtr rs = Open("select * from Customer where cCusCode = 'none'", cursor, adLockReadOnly);
        EXPECT_TRUE(rs->GetBOF());
        EXPECT_TRUE(rs->GetEndOfFile());
        EXPECT_EQ(rs->GetRecordCount(), cursor == adOpenStatic ? 0 : -1);
        // All 7 columns of Customer, from select *, are listed even though no row came back.
        EXPECT_EQ(rs->GetFields()->GetCount(), 7) << "the columns are there without rows";
    }
}

// Each case opens a fresh recordset, which must fail with the given HRESULT and stay closed.
TEST_P(AutomationTest, OpenRefusesWhatItCannotServe) {
    struct Case {
        const char* what;
        std::function<void(_RecordsetPtr&)> open;
        HRESULT hr;
    } cases[] = {
        {"no connection",
         [](_RecordsetPtr& rs) { rs->Open("select 1", vtMissing, adOpenStatic, adLockReadOnly, -1); },
         AdoErrorHResult(adErrInvalidConnection)},
        {"a source that is no text",
         [&](_RecordsetPtr& rs) {
             // A source that is an integer variant rather than text is refused as an invalid
             // argument.
             rs->Open(_variant_t(12L), _variant_t(static_cast<IDispatch*>(cn_.GetInterfacePtr())),
                      adOpenStatic, adLockReadOnly, -1);
         },
         AdoErrorHResult(adErrInvalidArgument)},
        {"an unknown cursor type",
         [&](_RecordsetPtr& rs) {
             // A value outside the cursor types the layer accepts.
             rs->Open("select 1", _variant_t(static_cast<IDispatch*>(cn_.GetInterfacePtr())),
                      static_cast<CursorTypeEnum>(7), adLockReadOnly, -1);
         },
         AdoErrorHResult(adErrInvalidArgument)},
        {"a table by name",
         [&](_RecordsetPtr& rs) {
             // adCmdTable is refused as unavailable even though a table named Customer exists.
             rs->Open("Customer", _variant_t(static_cast<IDispatch*>(cn_.GetInterfacePtr())), adOpenStatic,
                      adLockReadOnly, adCmdTable);
         },
         AdoErrorHResult(adErrFeatureNotAvailable)},
    };
    for (const Case& c : cases) {
        _RecordsetPtr rs = Create<_RecordsetPtr>(CLSID_Recordset);
        EXPECT_EQ(FailureOf([&] { c.open(rs); }).hr, c.hr) << c.what;
        EXPECT_EQ(rs->GetState(), adStateClosed) << c.what;
    }
    _RecordsetPtr open = Open("select 1 as one");
    // Once the recordset is open its cursor location is fixed.
    EXPECT_EQ(FailureOf([&] { open->PutCursorLocation(adUseClient); }).hr, AdoErrorHResult(adErrObjectOpen));
}

TEST_P(AutomationTest, FieldsAreFoundByNameInAnyCaseOrByIndex) {
    _RecordsetPtr rs = Open("select cCusCode, cCusName from Customer order by cCusCode");
    FieldsPtr fields = rs->GetFields();
    EXPECT_EQ(fields->GetCount(), 2);
    // ASCII letters match in any case, so all three spellings find the same column.
    for (const char* name : {"cCusName", "CCUSNAME", "ccusname"}) {
        EXPECT_EQ(_bstr_t(fields->GetItem(name)->GetValue()).utf8(), "华东电子") << name;
    }
    // Ordinals start at 0, in select-list order: cCusCode comes first.
    EXPECT_EQ(_bstr_t(fields->GetItem(0L)->GetValue()).utf8(), "C1");
    // Compared ignoring case because the provider may report the name in a different case from how
    // it was written in the query.
    EXPECT_STRCASEEQ(fields->GetItem(1L)->GetName().utf8().c_str(), "cCusName");

    // A near miss is not matched loosely. It fails with the platform's own item-not-found text.
    Failure unknown = FailureOf([&] { fields->GetItem("cCusNam"); });
    EXPECT_EQ(unknown.hr, AdoErrorHResult(adErrItemNotFound));
    EXPECT_EQ(unknown.description,
              "Item cannot be found in the collection corresponding to the requested name or ordinal.");
    // Ordinal 2 is one past the last of the two columns, and -1 is before the first. Both fail the
    // same way as an unknown name.
    EXPECT_EQ(FailureOf([&] { fields->GetItem(2L); }).hr, AdoErrorHResult(adErrItemNotFound));
    EXPECT_EQ(FailureOf([&] { fields->GetItem(-1L); }).hr, AdoErrorHResult(adErrItemNotFound));

    // A name beyond ASCII: its own letters exactly, the ASCII ones in any case.
    _RecordsetPtr named =
        Open("select cCusName as \"名称Name\", cCusCode as \"名\" from Customer order by cCusCode");
    FieldsPtr namedFields = named->GetFields();
    // Differs from the alias only in the case of its ASCII letters, so it is found.
    EXPECT_EQ(_bstr_t(namedFields->GetItem(u"名称NAME")->GetValue()).utf8(), "华东电子");
    EXPECT_EQ(_bstr_t(namedFields->GetItem(u"名")->GetValue()).utf8(), "C1");
    // Differs from the alias in a non-ASCII character, which must match exactly, so it is not
    // found.
    EXPECT_EQ(FailureOf([&] { namedFields->GetItem(u"名稱Name"); }).hr, AdoErrorHResult(adErrItemNotFound));
}

TEST_P(AutomationTest, ValuesComeInTheirKindsWithEveryDigit) {
    _RecordsetPtr lines =
        Open("select * from SaleBillVouchZW where sbvid=1234", adOpenStatic, adLockReadOnly);
    FieldsPtr fields = lines->GetFields();

    _variant_t name = fields->GetItem("cInvName")->GetValue();
    ASSERT_EQ(name.vt, VT_BSTR);
    EXPECT_EQ(_bstr_t(name).utf8(), "笔记本电脑");
    // Text columns report the wide-character variable-length type and come back as VT_BSTR.
    EXPECT_EQ(fields->GetItem("cInvName")->GetType(), adVarWChar);

    _variant_t id = fields->GetItem("SBVID")->GetValue();
    ASSERT_EQ(id.vt, VT_I4);
    EXPECT_EQ(id.lVal, 1234);

    _variant_t quantity = fields->GetItem("iquantity")->GetValue();
    ASSERT_EQ(quantity.vt, VT_DECIMAL);
    // Numeric columns come as VT_DECIMAL and are compared through DecimalText, so every digit is
    // checked without a round trip through double.
    EXPECT_EQ(DecimalText(quantity), "12345678901.2345");
    EXPECT_EQ(fields->GetItem("iquantity")->GetType(), adNumeric);
    _variant_t money = fields->GetItem("imoney")->GetValue();
    ASSERT_EQ(money.vt, VT_DECIMAL);
    EXPECT_EQ(DecimalText(money), "-1234567890123.45") << "money does not drift";
    _variant_t rate = fields->GetItem("iTaxRate")->GetValue();
    ASSERT_EQ(rate.vt, VT_DECIMAL);
    // 17 was inserted, but the column's scale of 4 is kept: mantissa 170000 with scale 4 reads
    // "17.0000".
    EXPECT_EQ(DecimalText(rate), "17.0000") << "the column's scale is kept";

    // Columns left unset read as VT_NULL, not as an empty variant or an empty string.
    EXPECT_EQ(fields->GetItem("cinvstd")->GetValue().vt, VT_NULL);
    EXPECT_EQ(fields->GetItem("itax")->GetValue().vt, VT_NULL);

    _RecordsetPtr header = Open("select dDate from salebillvouch");
    _variant_t date = header->GetFields()->GetItem("dDate")->GetValue();
    ASSERT_EQ(date.vt, VT_DATE);
    DATE expected = 0;
    // The expected DATE comes from the platform's own parser, so both sides use the same
    // serial-day encoding.
    ASSERT_EQ(VarDateFromStr(u"2024-03-05", LOCALE_USER_DEFAULT, 0, &expected), S_OK);
    EXPECT_EQ(date.date, expected);

    _RecordsetPtr numbers = Open("select cast(1.5 as double precision) as r, 5000000000 as big");
    _variant_t real = numbers->GetFields()->GetItem("r")->GetValue();
    ASSERT_EQ(real.vt, VT_R8);
    EXPECT_EQ(real.dblVal, 1.5);
    _variant_t big = numbers->GetFields()->GetItem("big")->GetValue();
    // 5000000000 exceeds 2147483647, the largest 32-bit signed value, so it must come as VT_I8 and
    // not be truncated to VT_I4.
    ASSERT_EQ(big.vt, VT_I8) << "beyond 32 bits";
    EXPECT_EQ(big.llVal, 5000000000LL);
}

// Texts of every UTF-8 length, on both cursors, short ones and one longer than
// what is decoded on the stack; ill-formed bytes (SQLite keeps what it is
// given) are mended as the platform's own conversion mends them.
TEST_P(AutomationTest, TextsComeAsTheirUtf16) {
    std::string longText;
    // 120 repetitions of a 3-byte and a 2-byte UTF-8 character: 600 bytes that decode to 240
    // UTF-16 units.
    for (int i = 0; i < 120; ++i) longText += "中é";
    // mixed holds characters of 1, 2, 3 and 4 UTF-8 bytes. The 4-byte one becomes a surrogate pair
    // in UTF-16.
    std::string sql = "select 'aé中😀z' as mixed, '" + longText + "' as long_text, '😀' as astral";
    for (CursorTypeEnum cursor : {adOpenForwardOnly, adOpenStatic}) {
        _RecordsetPtr rs = Open(sql.c_str(), cursor, adLockReadOnly);
        FieldsPtr fields = rs->GetFields();
        _variant_t mixed = fields->GetItem("mixed")->GetValue();
        ASSERT_EQ(mixed.vt, VT_BSTR);
        // The raw UTF-16 units are compared, using SysStringLen, so the surrogate pair is checked
        // directly and not through a conversion back to UTF-8.
        EXPECT_EQ(std::u16string(mixed.bstrVal, SysStringLen(mixed.bstrVal)), u"aé中😀z") << cursor;
        EXPECT_EQ(_bstr_t(fields->GetItem("long_text")->GetValue()).utf8(), longText) << cursor;
        _variant_t astral = fields->GetItem("astral")->GetValue();
        EXPECT_EQ(std::u16string(astral.bstrVal, SysStringLen(astral.bstrVal)), u"😀") << cursor;
    }
    if (OnPostgres()) return;  // the server refuses ill-formed UTF-8
    // Each hex text spells a byte sequence that is not well-formed UTF-8.
    const char* illFormed[] = {"61e4b862", "c0af", "eda080", "f4908080", "e4b8", "80ff"};
    for (const char* hex : illFormed) {
        std::string bytes;
        // Two hex digits make each byte.
        for (std::size_t i = 0; hex[i] != '\0'; i += 2)
            bytes += static_cast<char>(std::stoi(std::string(hex + i, 2), nullptr, 16));
        // The expected text is the platform's own decoding of the same bytes. Passing false hands
        // the allocated BSTR to _bstr_t without copying it.
        _bstr_t mended(SysAllocStringFromUTF8(bytes.data(), static_cast<INT>(bytes.size())), false);
        // A blob literal cast to text, so the exact bytes reach the layer as a text value.
        _RecordsetPtr rs = Open(("select cast(x'" + std::string(hex) + "' as text) as t").c_str());
        _variant_t value = rs->GetFields()->GetItem("t")->GetValue();
        ASSERT_EQ(value.vt, VT_BSTR) << hex;
        EXPECT_EQ(std::u16string(value.bstrVal, SysStringLen(value.bstrVal)),
                  std::u16string(mended.GetBSTR(), mended.length()))
            << hex;
        // At least one replacement character must appear, so the bytes were mended rather than
        // passed through.
        EXPECT_NE(std::u16string(value.bstrVal, SysStringLen(value.bstrVal)).find(u'\uFFFD'),
                  std::u16string::npos)
            << hex;
    }
}

TEST_P(AutomationTest, TransactionsAreSeenFromASecondConnectionOnlyWhenCommitted) {
    _ConnectionPtr other = OpenConnection();
    // BeginTrans returns the new nesting level, 1 for the outermost transaction.
    EXPECT_EQ(cn_->BeginTrans(), 1);
    cn_->Execute("insert into Customer (cCusCode) values ('C4')", nullptr, adCmdText);
    // The second connection still counts the 3 seeded customers while C4 is uncommitted.
    EXPECT_EQ(CustomerCount(other), 3);
    cn_->CommitTrans();
    EXPECT_EQ(CustomerCount(other), 4);

    cn_->BeginTrans();
    _variant_t affected;
    cn_->Execute("delete from Customer", &affected, adCmdText | adExecuteNoRecords);
    EXPECT_EQ(affected.vt, VT_I4);
    // 4 rows: the 3 seeded customers plus C4, committed above.
    EXPECT_EQ(affected.lVal, 4);
    cn_->RollbackTrans();
    EXPECT_EQ(CustomerCount(other), 4);
    // After rollback both connections see all 4 rows again.
    EXPECT_EQ(CustomerCount(cn_), 4);
}

TEST_P(AutomationTest, TransactionsFailAsThePlatformsDoWithoutOneOrOnAClosedConnection) {
    Failure commit = FailureOf([&] { cn_->CommitTrans(); });
    // Committing or rolling back with no transaction fails with the platform's transaction HRESULT
    // and text, not with a layer error.
    EXPECT_EQ(commit.hr, XACT_E_NOTRANSACTION);
    EXPECT_EQ(commit.description, "No transaction is active.");
    EXPECT_EQ(FailureOf([&] { cn_->RollbackTrans(); }).hr, XACT_E_NOTRANSACTION);
    cn_->BeginTrans();
    // A second BeginTrans is refused rather than nested.
    EXPECT_EQ(FailureOf([&] { cn_->BeginTrans(); }).hr, XACT_E_XTIONEXISTS);

    cn_->Close();  // rolls the open transaction back
    EXPECT_EQ(cn_->GetState(), adStateClosed);
    // After Close, each of these calls fails with the closed-object error and its exact text,
    // including a second Close.
    for (auto call : std::initializer_list<std::function<void()>>{
             [&] { cn_->BeginTrans(); }, [&] { cn_->CommitTrans(); }, [&] { cn_->RollbackTrans(); },
             [&] { cn_->Execute("select 1", nullptr, -1); }, [&] { cn_->Close(); }}) {
        Failure closed = FailureOf(call);
        EXPECT_EQ(closed.hr, kObjectClosed);
        EXPECT_EQ(closed.description, "Operation is not allowed when the object is closed.");
    }
    _RecordsetPtr rs = Create<_RecordsetPtr>(CLSID_Recordset);
    EXPECT_EQ(FailureOf([&] {
                  // A recordset opened on a closed connection reports an invalid connection, not a
                  // closed object.
                  rs->Open("select 1", _variant_t(static_cast<IDispatch*>(cn_.GetInterfacePtr())),
                           adOpenStatic, adLockReadOnly, -1);
              }).hr,
              AdoErrorHResult(adErrInvalidConnection));
}

TEST_P(AutomationTest, DatabaseFailuresCarryTheDatabasesMessage) {
    // Each provider's own message, passed through unchanged as the description.
    std::string missing = OnPostgres() ? "relation \"nosuch\" does not exist" : "no such table: nosuch";
    _RecordsetPtr rs = Create<_RecordsetPtr>(CLSID_Recordset);
    Failure open = FailureOf([&] {
        rs->Open("select * from nosuch", _variant_t(static_cast<IDispatch*>(cn_.GetInterfacePtr())),
                 adOpenForwardOnly, adLockReadOnly, -1);
    });
    EXPECT_EQ(open.hr, E_FAIL);
    EXPECT_EQ(open.description, missing);
    Failure execute = FailureOf([&] { cn_->Execute("update nosuch set a = 1", nullptr, -1); });
    EXPECT_EQ(execute.hr, E_FAIL);
    // Only the table's name is checked, since the full wording of the update failure may vary.
    EXPECT_NE(execute.description.find("nosuch"), std::string::npos) << execute.description;

    _ConnectionPtr broken = Create<_ConnectionPtr>(CLSID_Connection);
    // An unknown provider fails before any database is reached. The message lists the providers
    // the layer knows, and the connection stays closed.
    Failure connect = FailureOf([&] { broken->Open("Provider=Nonesuch;Data Source=x", "", "", -1); });
    EXPECT_EQ(connect.hr, AdoErrorHResult(adErrInvalidArgument));
    EXPECT_EQ(connect.description,
              "Invalid connection string: unknown provider \"Nonesuch\" (known: SQLite, PostgreSQL)");
    EXPECT_EQ(broken->GetState(), adStateClosed);
}

TEST_P(AutomationTest, FieldReadLateBoundThroughItsDefaultMember) {
    _RecordsetPtr rs = Open("select * from SaleBillVouchZW where sbvid=1234", adOpenStatic, adLockReadOnly);
    // As the bridge hands a field to the tax-card control: a VT_DISPATCH.
    _variant_t handed(static_cast<IDispatch*>(rs->GetFields()->GetItem("imoney").GetInterfacePtr()));

    // A property get with no arguments.
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    _variant_t value;
    EXCEPINFO exception{};
    // DISPID_VALUE reaches the field's default member, its Value.
    ASSERT_EQ(handed.pdispVal->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                                      &none, &value, &exception, nullptr),
              S_OK);
    ASSERT_EQ(value.vt, VT_DECIMAL);
    EXPECT_EQ(DecimalText(value), "-1234567890123.45");

    // A conversion of the object converts its default value.
    _variant_t text;
    // Converting a VT_DISPATCH fetches its default value first and then converts the decimal to
    // its exact text.
    ASSERT_EQ(VariantChangeType(&text, &handed, 0, VT_BSTR), S_OK);
    EXPECT_EQ(_bstr_t(text).utf8(), "-1234567890123.45");

    // By name, in any case.
    EXPECT_EQ(_bstr_t(_com_get_property(handed.pdispVal, u"NAME")).utf8().size(), 6u);
    _variant_t byName = _com_get_property(handed.pdispVal, u"value");
    EXPECT_EQ(byName.vt, VT_DECIMAL);

    // A late-bound failure is an exception with the description.
    IDispatchPtr recordset(rs);
    // The static cursor holds the invoice's one line, so MoveNext reaches EOF and the field has no
    // current record.
    _com_call_method(recordset, u"MoveNext");
    Failure late = FailureOf([&] { _com_get_property(handed.pdispVal, u"Value"); });
    EXPECT_EQ(late.hr, kNoCurrentRecord);
    // The late-bound failure keeps the same HRESULT and a description that mentions BOF or EOF.
    EXPECT_NE(late.description.find("BOF or EOF"), std::string::npos) << late.description;
}

// A Field obtained before the connection closed also fails afterwards, with the closed-object
// error.
TEST_P(AutomationTest, ClosingTheConnectionClosesItsRecordsets) {
    _RecordsetPtr rs = Open("select cCusCode from Customer");
    FieldPtr code = rs->GetFields()->GetItem("cCusCode");
    cn_->Close();
    EXPECT_EQ(rs->GetState(), adStateClosed);
    EXPECT_EQ(FailureOf([&] { rs->GetEndOfFile(); }).hr, kObjectClosed);
    EXPECT_EQ(FailureOf([&] { code->GetValue(); }).hr, kObjectClosed);
}

TEST_P(AutomationTest, ExecuteHandsBackRowsOrAClosedRecordset) {
    _variant_t affected;
    _RecordsetPtr none =
        cn_->Execute("update Customer set cCusPhone = '1' where cCusCode <> 'C1'", &affected, adCmdText);
    // 2 rows, C2 and C3, match cCusCode <> 'C1'.
    EXPECT_EQ(affected.lVal, 2);
    // A statement without rows still hands back a recordset, one that is closed, not a null
    // pointer.
    ASSERT_TRUE(none);
    EXPECT_EQ(none->GetState(), adStateClosed);

    _RecordsetPtr rows = cn_->Execute("select cCusCode from Customer order by cCusCode", nullptr, -1);
    EXPECT_EQ(rows->GetState(), adStateOpen);
    // Rows from Execute come on a forward-only cursor.
    EXPECT_EQ(rows->GetCursorType(), adOpenForwardOnly);
    EXPECT_EQ(_bstr_t(rows->GetFields()->GetItem("ccuscode")->GetValue()).utf8(), "C1");

    // With adExecuteNoRecords, no recordset is returned at all.
    EXPECT_FALSE(cn_->Execute("select 1", nullptr, adExecuteNoRecords)) << "no recordset asked for";
}

INSTANTIATE_TEST_SUITE_P(Providers, AutomationTest, testing::Values(Provider::SQLite, Provider::PostgreSQL),
                         [](const auto& info) { return corvane::test::ProviderName(info.param); });

// A subclass of its own, so that its cases can be instantiated for PostgreSQL only, further down.
class PostgresAutomationTest : public AutomationTest {};

TEST_P(PostgresAutomationTest, ConnectionTheServerTerminatedFailsWithTheServersMessage) {
    _RecordsetPtr pid = Open("select pg_backend_pid() as pid");
    // The server process serving cn_, which the admin connection then terminates.
    LONG backend = pid->GetFields()->GetItem("pid")->GetValue();
    pid->Close();
    _ConnectionPtr admin = OpenConnection();
    admin->Execute(_bstr_t("select pg_terminate_backend(" + std::to_string(backend) + ")"), nullptr, -1);

    // The failure surfaces on cn_'s next call and carries the server's termination text.
    Failure begin = FailureOf([&] { cn_->BeginTrans(); });
    EXPECT_EQ(begin.hr, E_FAIL);
    EXPECT_EQ(begin.description, "terminating connection due to administrator command");
    EXPECT_EQ(FailureOf([&] { cn_->Execute("select 1", nullptr, -1); }).hr, E_FAIL);
    // State still reads open after the server ends the session. Only Close changes it.
    EXPECT_EQ(cn_->GetState(), adStateOpen) << "open, as the platform reports it, until closed";
    cn_->Close();
    // The same object can be opened again after Close.
    cn_->Open(_bstr_t(database_.ConnectionString()), "", "", -1);
    EXPECT_EQ(CustomerCount(cn_), 3) << "a new connection works";
}

TEST_P(PostgresAutomationTest, UserGivenApartWinsOverTheConnectionString) {
    _ConnectionPtr other = Create<_ConnectionPtr>(CLSID_Connection);
    Failure failure =
        FailureOf([&] { other->Open(_bstr_t(database_.ConnectionString()), "nosuchuser", "", -1); });
    EXPECT_EQ(failure.hr, E_FAIL);
    // The server's message names the separately given user, which shows that it replaced the user
    // in the connection string.
    EXPECT_NE(failure.description.find("nosuchuser"), std::string::npos) << failure.description;
}

INSTANTIATE_TEST_SUITE_P(Server, PostgresAutomationTest, testing::Values(Provider::PostgreSQL),
                         [](const auto& info) { return corvane::test::ProviderName(info.param); });

}  // namespace
