// Calls by member name into the example server: every value kind, by-value
// and by-reference arguments, Null refused, objects read through their
// default member, descriptions carried across the call, and the type
// information that drives it.
#include <string>

#include <gtest/gtest.h>

#include "ExampleAccount.h"
#include "comdef.h"
#include <corvane/comdisp.h>
#include "ole_fixture.h"
#include "test_env.h"
#include "value_object.h"
#include "winreg.h"
#include <corvane/hresult.h>

_COM_SMARTPTR_TYPEDEF(IExampleAccount, __uuidof(IExampleAccount));

namespace {

using corvane::test::OleTest;

class LateBoundTest : public OleTest {
protected:
    // The base SetUp runs first so the apartment and the private registry file exist before the
    // keys are written; both keys must be in place before CreateInstance, which finds the server
    // by ProgID, then CLSID, then InprocServer32.
    void SetUp() override {
        OleTest::SetUp();
        // Registered by hand, as the server's own registration is tested elsewhere.
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueA(HKEY_CLASSES_ROOT, "CorvaneExample.clsExampleAccount\\CLSID",
                                              REG_SZ, "{6A1D0C3E-5B2F-4E8A-9C71-2D4B8E0F1A10}", 0));
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueA(HKEY_CLASSES_ROOT,
                                              "CLSID\\{6A1D0C3E-5B2F-4E8A-9C71-2D4B8E0F1A10}\\InprocServer32",
                                              REG_SZ, ExampleServerPath().c_str(), 0));
        ASSERT_EQ(S_OK, account_.CreateInstance(u"CorvaneExample.clsExampleAccount"));
    }
    void TearDown() override {
        // The account is released here, before the base TearDown calls CoUninitialize, because an
        // interface must not be released after its apartment is closed.
        account_ = nullptr;
        OleTest::TearDown();
    }

    // Runs the call and turns a thrown _com_error into its HRESULT, answering S_OK when nothing is
    // thrown; the description is written only on failure, so on success the caller's string keeps
    // whatever it held.
    static HRESULT ErrorOf(auto call, std::string* description = nullptr) {
        try {
            call();
        } catch (const _com_error& e) {
            if (description) *description = e.Description().utf8();
            return e.Error();
        }
        return S_OK;
    }

    // Reads a property by name through IDispatch; a failure throws _com_error rather than
    // returning a code.
    _variant_t Get(const char16_t* name) { return _com_get_property(account_, name); }

    IExampleAccountPtr account_;
};

// A default _variant_t is VT_EMPTY, so the kind is set by hand to get the distinct Null value the
// refusal tests need.
_variant_t Null() {
    _variant_t v;
    v.vt = VT_NULL;
    return v;
}

// Each case puts a value through late binding and reads it back, checking both the kind the member
// stores and its text; the later cases give another kind, or an object, and expect the member's
// own kind back.
TEST_F(LateBoundTest, EveryKindGoesInAndComesBack) {
    struct Case {
        const char16_t* member;
        _variant_t value;
        VARTYPE kind;
        const char* text;
    };
    DECIMAL money{};
    // The locale and flags are both 0; the return code is not checked, so the expectations below
    // rely on the parse working.
    VarDecFromStr(u"1234.50", 0, 0, &money);
    // Amount goes in as 1234.50 and its text comes back as 1234.5, the trailing zero dropped; for
    // Flag the expected text is -1, the value of VARIANT_TRUE.
    const Case cases[] = {
        {u"Text", _variant_t(u"金税:开票成功"), VT_BSTR, "金税:开票成功"},
        {u"Count", _variant_t(SHORT{2}), VT_I2, "2"},
        {u"Total", _variant_t(LONG{-1234}), VT_I4, "-1234"},
        {u"Rate", _variant_t(0.17), VT_R8, "0.17"},
        {u"Flag", _variant_t(SHORT{1}, VT_BOOL), VT_BOOL, "-1"},
        {u"When", _variant_t(46367.5, VT_DATE), VT_DATE, "2026-12-11 12:00:00"},
        {u"Amount", _variant_t(money), VT_DECIMAL, "1234.5"},
        // Converted on the way in to the member's kind.
        {u"Count", _variant_t("7"), VT_I2, "7"},
        {u"Rate", _variant_t(LONG{3}), VT_R8, "3"},
        {u"Text", _variant_t(LONG{4011}), VT_BSTR, "4011"},
        {u"Amount", _variant_t("0.1"), VT_DECIMAL, "0.1"},
        {u"When", _variant_t("2026-01-31"), VT_DATE, "2026-01-31"},
        // Objects give their default member's value.
        {u"Text", _variant_t(ValueObject::Make(_variant_t("字段")).GetInterfacePtr()), VT_BSTR, "字段"},
        {u"Rate", _variant_t(ValueObject::Make(_variant_t("12.5")).GetInterfacePtr()), VT_R8, "12.5"},
        {u"Amount", _variant_t(ValueObject::Make(_variant_t(money)).GetInterfacePtr()), VT_DECIMAL, "1234.5"},
    };
    for (const auto& c : cases) {
        // Members repeat across cases, so the trace names the member and the expected text to tell
        // failing cases apart.
        SCOPED_TRACE(_bstr_t(c.member).utf8() + " = " + c.text);
        _com_put_property(account_, c.member, c.value);
        _variant_t back = Get(c.member);
        EXPECT_EQ(c.kind, back.vt);
        EXPECT_EQ(c.text, _bstr_t(back).utf8());
    }
}

// Unlike the typed members, Value is a variant property, so Empty, Null, objects and error codes
// come back with the kind they were given.
TEST_F(LateBoundTest, AVariantPropertyKeepsEveryKindAsGiven) {
    IDispatchPtr object = ValueObject::Make(_variant_t(LONG{1}));
    DECIMAL money{};
    VarDecFromStr(u"0.01", 0, 0, &money);
    const _variant_t values[] = {_variant_t(),
                                 Null(),
                                 _variant_t(SHORT{2}),
                                 _variant_t(LONG{3}),
                                 _variant_t(1.5),
                                 _variant_t(true),
                                 _variant_t(u"t"),
                                 _variant_t(object.GetInterfacePtr()),
                                 _variant_t(2.0, VT_DATE),
                                 _variant_t(money),
                                 _variant_t(LONG{5}, VT_ERROR)};
    for (const auto& value : values) {
        _com_put_property(account_, u"Value", value);
        // The name is read back in lower case, which works only because member names are matched
        // without regard to case.
        _variant_t back = Get(u"value");
        EXPECT_EQ(value.vt, back.vt);
        // Only these kinds are also compared as text; the others are checked for kind alone.
        if (value.vt == VT_BSTR || value.vt == VT_DECIMAL || value.vt == VT_R8) {
            EXPECT_EQ(_bstr_t(value).utf8(), _bstr_t(back).utf8());
        }
    }
    _com_put_property(account_, u"Value", _variant_t(object.GetInterfacePtr()));
    // An object stored in Value comes back as the same interface pointer, not as its default
    // member's value as with the typed members.
    EXPECT_EQ(object.GetInterfacePtr(), static_cast<IDispatch*>(Get(u"Value").pdispVal));
}

TEST_F(LateBoundTest, NullIsRefusedForTextsAndNumbers) {
    for (const char16_t* member : {u"Text", u"Count", u"Rate", u"Amount"})
        EXPECT_EQ(DISP_E_TYPEMISMATCH, ErrorOf([&] { _com_put_property(account_, member, Null()); }));
    EXPECT_EQ(DISP_E_TYPEMISMATCH, ErrorOf([&] {
                  _com_put_property(account_, u"Text",
                                    _variant_t(ValueObject::Make(Null()).GetInterfacePtr()));
              }));
    // 99999 is beyond SHORT's largest value of 32767, so the conversion for Count overflows
    // instead of being cut down.
    EXPECT_EQ(DISP_E_OVERFLOW,
              ErrorOf([&] { _com_put_property(account_, u"Count", _variant_t(LONG{99999})); }));
}

TEST_F(LateBoundTest, ByReferenceArgumentsAreWrittenBack) {
    IDispatchPtr target = ValueObject::Make(_variant_t(LONG{1}));
    IDispatch* targetSlot = target;
    LONG id = 1234;
    BSTR note = SysAllocString(u"before");
    VARIANT args[3];
    // DISPPARAMS lists its arguments from last to first, so args[2] is the first parameter (the
    // target), args[1] the id and args[0] the note.
    args[2].vt = VT_BYREF | VT_DISPATCH;  // last argument first
    args[2].ppdispVal = &targetSlot;
    args[1].vt = VT_BYREF | VT_I4;
    args[1].plVal = &id;
    args[0].vt = VT_BYREF | VT_BSTR;
    args[0].pbstrVal = &note;
    // Three positional arguments and no named ones.
    DISPPARAMS params{args, nullptr, 3, 0};
    _variant_t result;
    ASSERT_EQ(S_OK,
              account_->Invoke(0x60030001, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr));
    EXPECT_EQ(VT_BOOL, result.vt);
    EXPECT_EQ(VARIANT_TRUE, result.boolVal);
    // The server replaced the note through the pointer with text built from the id, 1234.
    EXPECT_EQ(std::u16string(u"transferred 1234"), std::u16string(note, SysStringLen(note)));
    // The target slot still holds the same object after the call.
    EXPECT_EQ(target.GetInterfacePtr(), targetSlot);
    // After the call the BSTR in the slot belongs to the caller and is freed here.
    SysFreeString(note);

    // The same through the late-bound helper.
    BSTR message = SysAllocString(u"金税:");
    LONG invoice = -5;
    // Passing through _com_byref gives the same by-reference arguments as the raw call, so message
    // is rewritten in place with -5 in its text.
    _variant_t ok = _com_call_method(account_, u"Transfer", _com_byref(&targetSlot), _com_byref(&invoice),
                                     _com_byref(&message));
    EXPECT_EQ(VARIANT_TRUE, ok.boolVal);
    EXPECT_EQ(std::u16string(u"transferred -5"), std::u16string(message, SysStringLen(message)));
    SysFreeString(message);

    // Values given for by-reference parameters are worked on as copies.
    _variant_t answer = _com_call_method(account_, u"transfer", _variant_t(static_cast<IDispatch*>(nullptr)),
                                         _variant_t(LONG{7}), _variant_t(u"x"));
    EXPECT_EQ(VARIANT_FALSE, answer.boolVal);

    // Calling with no arguments is refused because Transfer's parameters are not optional.
    EXPECT_EQ(DISP_E_PARAMNOTOPTIONAL, ErrorOf([&] { _com_call_method(account_, u"Transfer"); }));

    // A by-reference argument of another kind cannot be written back.
    SHORT shortId = 1;
    // The id slot now points at a SHORT while the parameter is a LONG by reference, so the value
    // could not be written back.
    args[1].vt = VT_BYREF | VT_I2;
    args[1].piVal = &shortId;
    UINT argErr = 99;
    EXPECT_EQ(DISP_E_TYPEMISMATCH,
              account_->Invoke(0x60030001, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, &argErr));
    // argErr indexes rgvarg in its reversed order, so 1 names args[1], the SHORT.
    EXPECT_EQ(1u, argErr);
    DISPPARAMS tooMany{args, nullptr, 3, 0};
    // Shallow VARIANT copies make a fourth argument, one more than Transfer's three.
    VARIANT four[4] = {args[0], args[1], args[2], args[2]};
    tooMany.rgvarg = four;
    tooMany.cArgs = 4;
    EXPECT_EQ(DISP_E_BADPARAMCOUNT, account_->Invoke(0x60030001, IID_NULL, 0, DISPATCH_METHOD, &tooMany,
                                                     &result, nullptr, nullptr));
}

TEST_F(LateBoundTest, ErrorsCarryTheirDescriptionAcrossTheCall) {
    std::string description;
    EXPECT_EQ(E_FAIL, ErrorOf([&] { _com_call_method(account_, u"Fail", _variant_t(u"税号不能为空")); },
                              &description));
    EXPECT_EQ("税号不能为空", description);

    // Early bound, the error object is picked up through ISupportErrorInfo.
    const HRESULT hr = account_->Fail(_bstr_t(u"开户银行不可以为空").GetBSTR());
    EXPECT_EQ(E_FAIL,
              ErrorOf([&] { _com_issue_errorex(hr, account_, __uuidof(IExampleAccount)); }, &description));
    EXPECT_EQ("开户银行不可以为空", description);

    EXPECT_EQ(DISP_E_UNKNOWNNAME,
              ErrorOf([&] { _com_get_property(account_, u"NoSuchMember"); }, &description));
    EXPECT_EQ("Unknown name: NoSuchMember", description);

    // The raw Invoke answers DISP_E_EXCEPTION with the description in EXCEPINFO.
    VARIANT arg;
    arg.vt = VT_BSTR;
    arg.bstrVal = SysAllocString(u"boom");
    DISPPARAMS params{&arg, nullptr, 1, 0};
    EXCEPINFO excep{};
    // With an EXCEPINFO supplied, Invoke reports DISP_E_EXCEPTION and puts the real code in scode;
    // no result is asked for, so nullptr is passed. DISPID 10 raises its argument as the error
    // text.
    EXPECT_EQ(DISP_E_EXCEPTION,
              account_->Invoke(10, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, &excep, nullptr));
    EXPECT_EQ(E_FAIL, excep.scode);
    EXPECT_EQ(std::u16string(u"boom"), excep.bstrDescription);
    EXPECT_EQ(std::u16string(u"IExampleAccount"), excep.bstrSource);
    // The caller owns the EXCEPINFO strings; the help file was zeroed by the initializer, and
    // SysFreeString of null does nothing.
    SysFreeString(excep.bstrDescription);
    SysFreeString(excep.bstrSource);
    SysFreeString(excep.bstrHelpFile);
    // Frees the BSTR the argument held.
    VariantClear(&arg);
}

TEST_F(LateBoundTest, MembersAreReachedOnlyAsTheTypeInformationLists) {
    // Assigned by reference; the plain put is in the vtable only.
    IDispatchPtr partner = ValueObject::Make(_variant_t(LONG{1}));
    // Partner can only be assigned by reference through IDispatch, so a plain put is answered as a
    // member not found.
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, ErrorOf([&] {
                  _com_put_property(account_, u"Partner", _variant_t(partner.GetInterfacePtr()));
              }));
    _com_putref_property(account_, u"Partner", _variant_t(partner.GetInterfacePtr()));
    // The upper-case name reads back the same object assigned by reference.
    EXPECT_EQ(partner.GetInterfacePtr(), Get(u"PARTNER").pdispVal);
    // The plain put still has a vtable slot, but it returns E_NOTIMPL.
    EXPECT_EQ(E_NOTIMPL, account_->put_Partner(partner));
    // A hidden member is still called by name.
    EXPECT_EQ(42, static_cast<LONG>(Get(u"Secret")));
    // The default member answers DISPID_VALUE.
    _com_put_property(account_, u"Text", _variant_t(u"默认"));
    _variant_t viaDefault;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // Text was just set, so reading DISPID_VALUE with no arguments returns that text, showing Text
    // is the default member.
    ASSERT_EQ(S_OK, account_->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &viaDefault,
                                     nullptr, nullptr));
    EXPECT_EQ("默认", _bstr_t(viaDefault).utf8());
    // Names without regard to case, parameters by name too.
    LPOLESTR names[] = {const_cast<LPOLESTR>(u"TRANSFER"), const_cast<LPOLESTR>(u"Note")};
    DISPID ids[2];
    // The first name is looked up as a member and the ones after it as that member's parameters,
    // so Note resolves to parameter id 2.
    ASSERT_EQ(S_OK, account_->GetIDsOfNames(IID_NULL, names, 2, 0, ids));
    EXPECT_EQ(0x60030001, ids[0]);
    EXPECT_EQ(2, ids[1]);
}

TEST_F(LateBoundTest, TheStoredTypeLibraryDescribesTheInterface) {
    ITypeLibPtr lib;
    // LoadTypeLib takes a wide path, so the module path is converted through _bstr_t.
    std::u16string path = _bstr_t(ExampleServerPath()).operator const OLECHAR*();
    ASSERT_EQ(S_OK, LoadTypeLib(path.c_str(), &lib));
    // Four entries, as the comment lists.
    EXPECT_EQ(4u, lib->GetTypeInfoCount());  // the interface, two aliases, the class
    ITypeInfoPtr info;
    ASSERT_EQ(S_OK, lib->GetTypeInfoOfGuid(__uuidof(IExampleAccount), &info));
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(S_OK, info->GetTypeAttr(&attr));
    EXPECT_EQ(TKIND_DISPATCH, attr->typekind);
    // Dual, so the dispatch interface is also reachable through the vtable.
    EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FDUAL);
    const WORD listed = attr->cFuncs;
    info->ReleaseTypeAttr(attr);
    // The plain put of Partner is missing from the listed functions, which is why 21 are listed
    // against 22 vtable members.
    EXPECT_EQ(21, listed);  // 22 members in the vtable, the plain put of Partner unlisted

    // Each listed member sits at its own vtable slot; Partner's putref after the unlisted put.
    bool sawPutRef = false, sawHidden = false;
    for (UINT i = 0; i < listed; ++i) {
        FUNCDESC* desc = nullptr;
        ASSERT_EQ(S_OK, info->GetFuncDesc(i, &desc));
        if (desc->memid == 3 && desc->invkind == INVOKE_PROPERTYPUTREF) {
            sawPutRef = true;
            // The putref sits at slot 14, after IDispatch's seven slots and seven of the
            // interface's own, the unlisted put among them; with 8-byte pointers that is offset
            // 112.
            EXPECT_EQ(static_cast<SHORT>((7 + 7) * sizeof(void*)), desc->oVft);
        }
        if (desc->memid == 0x60030001) {
            // Four parameters including the hidden return value: parameter 0 is a pointer to
            // IDispatch, parameter 2 is in and out, and parameter 3 is the retval pointer to the
            // bool.
            ASSERT_EQ(4, desc->cParams);
            EXPECT_EQ(VT_PTR, desc->lprgelemdescParam[0].tdesc.vt);
            EXPECT_EQ(VT_DISPATCH, desc->lprgelemdescParam[0].tdesc.lptdesc->vt);
            EXPECT_EQ(PARAMFLAG_FIN | PARAMFLAG_FOUT, desc->lprgelemdescParam[2].paramdesc.wParamFlags);
            EXPECT_EQ(VT_BOOL, desc->lprgelemdescParam[3].tdesc.lptdesc->vt);
            EXPECT_TRUE(desc->lprgelemdescParam[3].paramdesc.wParamFlags & PARAMFLAG_FRETVAL);
        }
        // Member 11 must carry the hidden flag; sawHidden keeps the result of the last check.
        if (desc->memid == 11) sawHidden = desc->wFuncFlags & FUNCFLAG_FHIDDEN;
        info->ReleaseFuncDesc(desc);
    }
    EXPECT_TRUE(sawPutRef);
    EXPECT_TRUE(sawHidden);

    ITypeInfoPtr alias;
    // The alias is looked up by its own GUID and must be hidden.
    ASSERT_EQ(S_OK, lib->GetTypeInfoOfGuid(kExampleAccountV2, &alias));
    ASSERT_EQ(S_OK, alias->GetTypeAttr(&attr));
    EXPECT_EQ(TKIND_ALIAS, attr->typekind);
    EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FHIDDEN);
    alias->ReleaseTypeAttr(attr);

    // Read from the file, the type information describes but cannot call.
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    _variant_t result;
    // Type information loaded from the file has no implementation behind it, so its Invoke is
    // refused.
    EXPECT_EQ(E_NOTIMPL, info->Invoke(account_.GetInterfacePtr(), DISPID_VALUE, DISPATCH_PROPERTYGET, &none,
                                      &result, nullptr, nullptr));
    // The object hands out type information that can.
    ITypeInfoPtr live;
    // The object's own type information can call members on the object it is given.
    ASSERT_EQ(S_OK, account_->GetTypeInfo(0, 0, &live));
    EXPECT_EQ(S_OK, live->Invoke(static_cast<IExampleAccount*>(account_), DISPID_VALUE, DISPATCH_PROPERTYGET,
                                 &none, &result, nullptr, nullptr));
}

TEST_F(LateBoundTest, DamagedModulesAndLibrariesAreRefused) {
    // An empty file, non-library bytes, and two short prefixes that stop before a whole library.
    const std::string cases[] = {"",
                                 "\x7F"
                                 "ELF garbage",
                                 "CVTL\x01", std::string("CVTL\x01\x00", 6) + "short"};
    for (const auto& bytes : cases) {
        // The same file name is reused, and each case overwrites the previous bytes.
        const std::string file = scratch_.File("Damaged.so");
        corvane::test::ScratchDir::Write(file, bytes);
        ITypeLib* lib = nullptr;
        std::u16string path = _bstr_t(file).operator const OLECHAR*();
        HRESULT hr = LoadTypeLib(path.c_str(), &lib);
        // Either refusal is accepted; on failure the message shows the HRESULT's description.
        EXPECT_TRUE(hr == TYPE_E_INVDATAREAD || hr == TYPE_E_CANTLOADLIBRARY) << HResultDescription(hr);
        // A refused load must leave the out pointer null.
        EXPECT_EQ(nullptr, lib);
    }
    // A real module without a type library.
    ITypeLib* lib = nullptr;
    std::u16string self =
        _bstr_t(corvane::test::BuildDir() + "/lib/libcorvane_ole.so").operator const OLECHAR*();
    // A real shared object with no embedded type library cannot be loaded as one.
    EXPECT_EQ(TYPE_E_CANTLOADLIBRARY, LoadTypeLib(self.c_str(), &lib));
}

}  // namespace
