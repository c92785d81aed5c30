// The type library K470Corvane: the dual interface _clsCorvane, its member
// table (dispatch ids, kinds and parameters, in vtable order), the three
// earlier identifiers of the interface as hidden aliases, and the class
// clsCorvane. The server stores the library as its resource TYPELIB 1.
//
// Both editions carry this library unchanged: same identifiers, version,
// members and dispatch ids, so either serves the same client.
#pragma once

#include <adodb.h>
#include <comdef.h>
#include <corvane/dispmember.h>
#include <corvane/typelibdata.h>
#include <corvane/uuid.h>

// Every method takes its parameters by reference ([in, out]); only errMsg is
// ever written. The Boolean result is the last, out-and-return-value parameter.
struct _clsCorvane : IDispatch {
    STDMETHOD(SaveBill)(_Connection** CN, LONG* SBVID, BSTR* errMsg, VARIANT_BOOL* result) PURE;
    STDMETHOD(InvalidBill)(_Connection** CN, LONG* SBVID, BSTR* errMsg, VARIANT_BOOL* result) PURE;
    STDMETHOD(SetDWInfor)
    (BSTR* strBankAccount, BSTR* strAddressPhone, BSTR* errMsg, VARIANT_BOOL* result) PURE;
    STDMETHOD(get_m_ObjTaxCardX)(IDispatch** result) PURE;
    // Keeps its slot between the get and the put by reference, but is not listed
    // in the type library: clients assign the control by reference.
    STDMETHOD(put_m_ObjTaxCardX)(IDispatch* value) PURE;
    STDMETHOD(putref_m_ObjTaxCardX)(IDispatch* value) PURE;
    STDMETHOD(get_bSalePrice)(VARIANT_BOOL* result) PURE;
    STDMETHOD(put_bSalePrice)(VARIANT_BOOL value) PURE;
};
CORVANE_UUID(_clsCorvane, "B1C3B4BC-4B05-44F3-928F-3361B9CF6563")
_COM_SMARTPTR_TYPEDEF(_clsCorvane, __uuidof(_clsCorvane));

class clsCorvane;
CORVANE_UUID(clsCorvane, "3C3FAF9B-1B70-4102-BCEB-00FC3E971ECB")

inline constexpr GUID LIBID_K470Corvane =
    corvane::ole::GuidFromLiteral("100FDF10-C3A6-4BB9-8293-EB70608335EA");
inline constexpr WORD K470Corvane_MajorVersion = 1;
inline constexpr WORD K470Corvane_MinorVersion = 0;

// Interface identifiers of the earlier versions of _clsCorvane; the class
// answers to them with the same interface.
inline constexpr IID IID__clsCorvane_v0 =
    corvane::ole::GuidFromLiteral("0C8142F4-6AFB-44FC-84AD-4D3B56572F94");
inline constexpr IID IID__clsCorvane_v1 =
    corvane::ole::GuidFromLiteral("FC683740-18B3-4F7C-9287-88D2032EC2F3");
inline constexpr IID IID__clsCorvane_v2 =
    corvane::ole::GuidFromLiteral("82A6719A-1633-4422-BC0E-15F4E557E042");

inline constexpr DISPMEMBER k_clsCorvaneMembers[] = {
    DispMethod<&_clsCorvane::SaveBill>(
        0x60030001, u"SaveBill",
        {DispInOut(u"CN"), DispInOut(u"SBVID"), DispInOut(u"errMsg"), DispRetval(VT_BOOL)}),
    DispMethod<&_clsCorvane::InvalidBill>(
        0x60030002, u"InvalidBill",
        {DispInOut(u"CN"), DispInOut(u"SBVID"), DispInOut(u"errMsg"), DispRetval(VT_BOOL)}),
    DispMethod<&_clsCorvane::SetDWInfor>(0x60030003, u"SetDWInfor",
                                         {DispInOut(u"strBankAccount"), DispInOut(u"strAddressPhone"),
                                          DispInOut(u"errMsg"), DispRetval(VT_BOOL)}),
    DispPropGet<&_clsCorvane::get_m_ObjTaxCardX>(0x40030006, u"m_ObjTaxCardX"),
    DispPropPut<&_clsCorvane::put_m_ObjTaxCardX>(0x40030006, u"m_ObjTaxCardX", {}, DISPMEMBER_UNLISTED),
    DispPropPutRef<&_clsCorvane::putref_m_ObjTaxCardX>(0x40030006, u"m_ObjTaxCardX"),
    DispPropGet<&_clsCorvane::get_bSalePrice>(0x40030009, u"bSalePrice", {DispRetval(VT_BOOL)}),
    DispPropPut<&_clsCorvane::put_bSalePrice>(0x40030009, u"bSalePrice", {DispIn(u"bSalePrice", VT_BOOL)}),
};

inline constexpr DISPALIASINFO k_clsCorvaneAliases[] = {
    {IID__clsCorvane_v0, u"_clsCorvane___v0"},
    {IID__clsCorvane_v1, u"_clsCorvane___v1"},
    {IID__clsCorvane_v2, u"_clsCorvane___v2"},
};

inline constexpr DISPINTERFACEINFO k_clsCorvane =
    DispInterface<_clsCorvane>(u"_clsCorvane", k_clsCorvaneMembers, k_clsCorvaneAliases);

inline constexpr const DISPINTERFACEINFO* kK470CorvaneInterfaces[] = {&k_clsCorvane};
inline constexpr COCLASSINFO kK470CorvaneClasses[] = {DispCoClass<clsCorvane>(u"clsCorvane", k_clsCorvane)};

inline constexpr TYPELIBINFO kK470Corvane =
    DispTypeLib(LIBID_K470Corvane, K470Corvane_MajorVersion, K470Corvane_MinorVersion, u"K470Corvane",
                kK470CorvaneInterfaces, kK470CorvaneClasses);

// The ProgID the library and class names give: "K470Corvane.clsCorvane".
inline constexpr const OLECHAR* kK470CorvaneProgID = u"K470Corvane.clsCorvane";
