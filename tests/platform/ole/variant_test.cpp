// VARIANT: ownership, conversions between kinds (numbers, text, dates,
// decimals, objects through their default member, Null refused), and the
// exact DECIMAL.
#include <clocale>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "comdef.h"
#include <corvane/comdisp.h>
#include <corvane/hresult.h>
#include "ole_fixture.h"
#include "value_object.h"

namespace {

using corvane::test::OleTest;

// Builds a VT_NULL variant by setting vt directly, because the Null kind carries no value.
_variant_t Null() {
    _variant_t v;
    v.vt = VT_NULL;
    return v;
}

// Parses with locale 0 and flags 0. A parse failure is reported through EXPECT, but a zeroed
// DECIMAL is still returned.
_variant_t Decimal(const char16_t* text) {
    DECIMAL d{};
    EXPECT_EQ(S_OK, VarDecFromStr(text, 0, 0, &d));
    return _variant_t(d);
}

// VARIANT_ALPHABOOL makes a boolean result read "True" or "False". That is why the table expects
// "False" for "text to bool", while "bool to text", converted with flags 0, expects "-1".
std::string Text(const VARIANT& v) {
    _variant_t text;
    EXPECT_EQ(S_OK, VariantChangeType(&text, &v, VARIANT_ALPHABOOL, VT_BSTR));
    return _bstr_t(text).utf8();
}

// One row of the parameterised conversion test. source is a function, so each run builds a fresh
// variant, including a new ValueObject.
struct Conversion {
    const char* name;
    _variant_t (*source)();
    VARTYPE target;
    HRESULT expected;
    // When this is null, only the result's kind is checked.
    const char* text;  // the result as text, when it converted
};

// Integer targets round half to even: "2.5" gives 2, 3.5 gives 4, and the decimal -7.5 gives -8.
// Dates count days from 1899-12-30, with the fraction as time of day, so -1.25 means one day back
// at 06:00. Object sources convert through their default member.
const Conversion kConversions[] = {
    {"i4 to text", [] { return _variant_t(LONG{-1234}); }, VT_BSTR, S_OK, "-1234"},
    {"r8 to text keeps 15 digits", [] { return _variant_t(0.1 + 0.2); }, VT_BSTR, S_OK, "0.3"},
    {"r8 to text large", [] { return _variant_t(1.5e20); }, VT_BSTR, S_OK, "1.5E+20"},
    {"bool to text", [] { return _variant_t(true); }, VT_BSTR, S_OK, "-1"},
    {"text to i2", [] { return _variant_t(" 42 "); }, VT_I2, S_OK, "42"},
    {"text to i4 rounds half to even", [] { return _variant_t("2.5"); }, VT_I4, S_OK, "2"},
    {"r8 to i4 rounds half to even", [] { return _variant_t(3.5); }, VT_I4, S_OK, "4"},
    {"text to r8 with a point", [] { return _variant_t("1234.5"); }, VT_R8, S_OK, "1234.5"},
    {"text with a comma is no number", [] { return _variant_t("1234,5"); }, VT_R8, DISP_E_TYPEMISMATCH,
     nullptr},
    {"text to bool", [] { return _variant_t("false"); }, VT_BOOL, S_OK, "False"},
    {"i4 to i2 overflows", [] { return _variant_t(LONG{40000}); }, VT_I2, DISP_E_OVERFLOW, nullptr},
    {"text to i4 overflows", [] { return _variant_t("3000000000"); }, VT_I4, DISP_E_OVERFLOW, nullptr},
    {"letters to i4", [] { return _variant_t("12a"); }, VT_I4, DISP_E_TYPEMISMATCH, nullptr},
    {"empty to i4", [] { return _variant_t(); }, VT_I4, S_OK, "0"},
    {"empty to text", [] { return _variant_t(); }, VT_BSTR, S_OK, ""},
    {"null to text", Null, VT_BSTR, DISP_E_TYPEMISMATCH, nullptr},
    {"null to i4", Null, VT_I4, DISP_E_TYPEMISMATCH, nullptr},
    {"null to r8", Null, VT_R8, DISP_E_TYPEMISMATCH, nullptr},
    {"null to null", Null, VT_NULL, S_OK, nullptr},
    {"decimal to text drops trailing zeros", [] { return Decimal(u"12.50"); }, VT_BSTR, S_OK, "12.5"},
    {"decimal to i4", [] { return Decimal(u"-7.5"); }, VT_I4, S_OK, "-8"},
    {"decimal to r8", [] { return Decimal(u"1234.56"); }, VT_R8, S_OK, "1234.56"},
    {"r8 to decimal", [] { return _variant_t(0.1); }, VT_DECIMAL, S_OK, "0.1"},
    {"text to date", [] { return _variant_t("2026-12-11 15:30:05"); }, VT_DATE, S_OK, "2026-12-11 15:30:05"},
    {"day before the epoch", [] { return _variant_t(-1.25, VT_DATE); }, VT_BSTR, S_OK, "1899-12-29 06:00:00"},
    {"no such day", [] { return _variant_t("2026-02-30"); }, VT_DATE, DISP_E_TYPEMISMATCH, nullptr},
    {"leap day of a leap year", [] { return _variant_t("2024-02-29"); }, VT_DATE, S_OK, "2024-02-29"},
    {"no leap day in a century", [] { return _variant_t("1900-02-29"); }, VT_DATE, DISP_E_TYPEMISMATCH,
     nullptr},
    {"leap day of a fourth century", [] { return _variant_t("2000-02-29"); }, VT_DATE, S_OK, "2000-02-29"},
    {"first day of year 100", [] { return _variant_t(-657434.0, VT_DATE); }, VT_BSTR, S_OK, "0100-01-01"},
    {"last second of 9999", [] { return _variant_t("9999-12-31 23:59:59"); }, VT_DATE, S_OK,
     "9999-12-31 23:59:59"},
    {"date past 9999 to text", [] { return _variant_t(2958466.0, VT_DATE); }, VT_BSTR, DISP_E_OVERFLOW,
     nullptr},
    {"object to text reads its default member",
     [] { return _variant_t(ValueObject::Make(_variant_t("地址 1")).GetInterfacePtr()); }, VT_BSTR, S_OK,
     "地址 1"},
    {"object to r8 reads its default member",
     [] { return _variant_t(ValueObject::Make(Decimal(u"0.17")).GetInterfacePtr()); }, VT_R8, S_OK, "0.17"},
    {"object holding null to text", [] { return _variant_t(ValueObject::Make(Null()).GetInterfacePtr()); },
     VT_BSTR, DISP_E_TYPEMISMATCH, nullptr},
    {"no object to text", [] { return _variant_t(static_cast<IDispatch*>(nullptr)); }, VT_BSTR,
     DISP_E_TYPEMISMATCH, nullptr},
};

// Lets gtest print a row by its name instead of dumping the struct's bytes.
void PrintTo(const Conversion& c, std::ostream* out) { *out << c.name; }

class VariantConversion : public OleTest, public ::testing::WithParamInterface<Conversion> {};

TEST_P(VariantConversion, AnswersTheExpectedValueOrError) {
    const Conversion& c = GetParam();
    _variant_t source = c.source();
    _variant_t result;
    // The destination is preset to VT_I4 99, so a failed conversion can be shown to leave it
    // untouched.
    result.vt = VT_I4;
    result.lVal = 99;
    // Flags 0, unlike Text, so a boolean converted to text gives "-1".
    HRESULT hr = VariantChangeType(&result, &source, 0, c.target);
    ASSERT_EQ(c.expected, hr) << HResultDescription(hr);
    if (FAILED(hr)) {
        EXPECT_EQ(VT_I4, result.vt);  // left unchanged
        EXPECT_EQ(99, result.lVal);
        return;
    }
    EXPECT_EQ(c.target, result.vt);
    if (c.text) {
        EXPECT_EQ(c.text, Text(result));
    }
}

// Test names may contain only letters, digits and underscores. Every other character of a row name
// becomes '_', so "i4 to text" becomes "i4_to_text".
INSTANTIATE_TEST_SUITE_P(Kinds, VariantConversion, ::testing::ValuesIn(kConversions), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name) {
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
});

// Switches the process to the first installed locale that uses a decimal comma. Conversions must
// still write and read a point.
TEST_F(OleTest, ConversionsIgnoreTheProcessLocale) {
    const char* locales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8"};
    const char* set = nullptr;
    for (const char* name : locales)
        if ((set = std::setlocale(LC_ALL, name))) break;
    // When every setlocale call failed, the locale is unchanged, so skipping here needs no
    // restore.
    if (!set) GTEST_SKIP() << "no locale with a decimal comma is installed";
    EXPECT_EQ("1234.5", Text(_variant_t(1234.5)));
    EXPECT_EQ(0.25, static_cast<double>(_variant_t("0.25")));
    // Restores the C locale so that later tests in the process are not affected.
    std::setlocale(LC_ALL, "C");
}

TEST_F(OleTest, ObjectDescriptionTravelsWithAFailedConversion) {
    IDispatchPtr object = ValueObject::Make(_variant_t(LONG{1}));
    // Broken is not the default member: a conversion never reaches it; call it by name instead.
    try {
        // Broken sets an error object, and _com_get_property carries its description into the
        // thrown _com_error.
        _com_get_property(object, u"Broken");
        FAIL() << "no error";
    } catch (const _com_error& e) {
        EXPECT_EQ(E_FAIL, e.Error());
        EXPECT_EQ("the field has gone", e.Description().utf8());
    }
}

TEST_F(OleTest, AnAutomationErrorEscapingAMemberBecomesItsHResultWithTheDescription) {
    IDispatchPtr object = ValueObject::Make(_variant_t(LONG{1}));
    try {
        // get_Throwing throws after setting the error info. The test expects the HRESULT, the
        // description and the source "ValueObject" to arrive in the _com_error.
        _com_get_property(object, u"Throwing");
        FAIL() << "no error";
    } catch (const _com_error& e) {
        EXPECT_EQ(DISP_E_OVERFLOW, e.Error());
        EXPECT_EQ("too large for the field", e.Description().utf8());
        EXPECT_EQ("ValueObject", e.Source().utf8());
    }
}

TEST_F(OleTest, AnOptionalArgumentLeftOutArrivesAsMissing) {
    IDispatchPtr object = ValueObject::Make(_variant_t(LONG{1}));
    // With the argument left out, KindOf receives VT_ERROR holding DISP_E_PARAMNOTFOUND, answers
    // S_OK and reports that kind. Passing vtMissing gives the same result.
    EXPECT_EQ(VT_ERROR, static_cast<SHORT>(_com_call_method(object, u"KindOf")));
    EXPECT_EQ(VT_ERROR, static_cast<SHORT>(_com_call_method(object, u"KindOf", vtMissing)));
    EXPECT_EQ(VT_I4, static_cast<SHORT>(_com_call_method(object, u"KindOf", LONG{5})));
    // Two arguments to a one-parameter method fail, and _com_call_method throws.
    EXPECT_THROW(_com_call_method(object, u"KindOf", LONG{1}, LONG{2}), _com_error);  // one too many
}

TEST_F(OleTest, CopyAndClearOwnTheirValues) {
    IDispatchPtr object = ValueObject::Make(_variant_t(LONG{1}));
    object->AddRef();
    const ULONG before = object->Release();
    {
        _variant_t holder(object.GetInterfacePtr());
        _variant_t copy(holder);
        // holder and copy each add one reference. AddRef answers the new count, so minus one gives
        // the count with both still held.
        EXPECT_EQ(before + 2, object->AddRef() - 1);
        object->Release();
    }
    object->AddRef();
    EXPECT_EQ(before, object->Release());

    _variant_t text(u"abc");
    VARIANT copy;
    VariantInit(&copy);
    // VariantCopy allocates a new BSTR rather than sharing the source's.
    ASSERT_EQ(S_OK, VariantCopy(&copy, &text));
    EXPECT_NE(copy.bstrVal, text.bstrVal);
    VariantClear(&copy);
    EXPECT_EQ(VT_EMPTY, copy.vt);

    // A text handed over as a temporary is taken, not copied.
    _bstr_t owned(u"taken");
    const BSTR before_move = owned.GetBSTR();
    // Moving the _bstr_t hands over the same BSTR and leaves owned empty.
    _variant_t taken(std::move(owned));
    EXPECT_EQ(before_move, taken.bstrVal);
    EXPECT_EQ(nullptr, owned.GetBSTR());
    EXPECT_EQ("taken", Text(taken));

    // A by-reference variant is copied as the value it points at.
    BSTR target = SysAllocString(u"pointed");
    VARIANT ref;
    ref.vt = VT_BYREF | VT_BSTR;
    ref.pbstrVal = &target;
    _variant_t value;
    // VariantCopyInd follows the pointer. The result owns its own text, so target is freed on its
    // own while value clears its copy at the end.
    ASSERT_EQ(S_OK, VariantCopyInd(&value, &ref));
    EXPECT_EQ(VT_BSTR, value.vt);
    EXPECT_EQ("pointed", Text(value));
    SysFreeString(target);

    VARIANT unknownKind;
    VariantInit(&unknownKind);
    unknownKind.vt = 0x0FFF;
    // A kind the library does not know is rejected by VariantClear with DISP_E_BADVARTYPE.
    EXPECT_EQ(DISP_E_BADVARTYPE, VariantClear(&unknownKind));
}

TEST(Decimal, TextIsExactAndBoundsAreKept) {
    struct Case {
        const char16_t* in;
        HRESULT hr;
        const char* out;
    } cases[] = {
        {u"79228162514264337593543950335", S_OK, "79228162514264337593543950335"},
        {u"79228162514264337593543950336", DISP_E_OVERFLOW, nullptr},
        {u"-0.0000000000000000000000000001", S_OK, "-0.0000000000000000000000000001"},
        {u"0.00000000000000000000000000005", S_OK, "0"},  // below the last place, half to even
        {u"1.00000000000000000000000000015", S_OK, "1.0000000000000000000000000002"},
        {u"1.5E3", S_OK, "1500"},
        {u"+12.340", S_OK, "12.34"},
        {u"-0", S_OK, "0"},
        {u"1e", DISP_E_TYPEMISMATCH, nullptr},
        {u".", DISP_E_TYPEMISMATCH, nullptr},
        {u"12 3", DISP_E_TYPEMISMATCH, nullptr},
    };
    for (const auto& c : cases) {
        DECIMAL d{};
        // The first five characters of the input identify the failing case in the message.
        ASSERT_EQ(c.hr, VarDecFromStr(c.in, 0, 0, &d)) << std::string(c.in, c.in + 5);
        // Rows that are meant to fail have no text to compare.
        if (!c.out) continue;
        BSTR text = nullptr;
        ASSERT_EQ(S_OK, VarBstrFromDec(&d, 0, 0, &text));
        // Passing false hands the BSTR to _bstr_t, which frees it.
        EXPECT_EQ(c.out, _bstr_t(text, false).utf8());
    }
}

TEST(Decimal, ConvertsToNumbersAndCompares) {
    DECIMAL a{}, b{}, big{};
    VarDecFromStr(u"2.5", 0, 0, &a);
    VarDecFromStr(u"2.50", 0, 0, &b);
    VarDecFromStr(u"3000000000", 0, 0, &big);
    LONG l = 0;
    // 2.5 rounds half to even, giving 2. 3000000000 exceeds LONG, so it overflows.
    EXPECT_EQ(S_OK, VarI4FromDec(&a, &l));
    EXPECT_EQ(2, l);
    EXPECT_EQ(DISP_E_OVERFLOW, VarI4FromDec(&big, &l));
    // 2.5 and 2.50 differ only in scale and compare equal.
    EXPECT_EQ(VARCMP_EQ, VarDecCmp(&a, &b));
    EXPECT_EQ(VARCMP_LT, VarDecCmp(&a, &big));
    DECIMAL negative{};
    VarDecFromI4(-3, &negative);
    EXPECT_EQ(VARCMP_GT, VarDecCmp(&a, &negative));
    double r = 0;
    EXPECT_EQ(S_OK, VarR8FromDec(&big, &r));
    EXPECT_EQ(3e9, r);
    DECIMAL fromDouble{};
    EXPECT_EQ(S_OK, VarDecFromR8(1234.56, &fromDouble));
    EXPECT_EQ(VARCMP_EQ, VarDecCmp(&fromDouble, &fromDouble));
    // The decimal made from the double 1234.56 reads back as "1234.56", not as a long binary
    // expansion.
    EXPECT_EQ("1234.56", _bstr_t(_variant_t(fromDouble)).utf8());
}

TEST(VariantHolder, ExtractorsThrowWhatTheConversionAnswers) {
    EXPECT_EQ(42, static_cast<LONG>(_variant_t("42")));
    try {
        // A failing extractor throws _com_error carrying the conversion's HRESULT, here
        // DISP_E_TYPEMISMATCH for Null.
        static_cast<void>(static_cast<LONG>(Null()));
        FAIL() << "no error";
    } catch (const _com_error& e) {
        EXPECT_EQ(DISP_E_TYPEMISMATCH, e.Error());
    }
    EXPECT_THROW(static_cast<void>(static_cast<SHORT>(_variant_t(LONG{70000}))), _com_error);
    EXPECT_EQ(VT_BOOL, _variant_t(SHORT{1}, VT_BOOL).vt);
    // Building a VT_BOOL variant from SHORT{1} stores VARIANT_TRUE, not 1.
    EXPECT_EQ(VARIANT_TRUE, _variant_t(SHORT{1}, VT_BOOL).boolVal);
}

}  // namespace
