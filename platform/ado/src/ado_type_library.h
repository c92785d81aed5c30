// The member tables of the four interfaces and the type library ADODB made
// from them: what late-bound callers see (names, dispatch ids, default
// members) and what registration writes for the two creatable classes.
//
// The default members are those of the platform: Field.Value, Fields.Item,
// Recordset.Fields and Connection.ConnectionString. The other dispatch ids
// are this layer's own.
#pragma once

#include "adodb.h"
#include <corvane/dispmember.h>
#include <corvane/typelibdata.h>

namespace corvane::ado {

// The get and the put of ConnectionString share DISPID_VALUE; the invoke kind (property get or
// property put) tells them apart. RecordsAffected is flagged out and optional, so a late-bound
// Execute may leave it off, and DispRetval makes the recordset the call's result.
inline constexpr DISPMEMBER kConnectionMembers[] = {
    DispPropGet<&_Connection::get_ConnectionString>(DISPID_VALUE, u"ConnectionString"),
    DispPropPut<&_Connection::put_ConnectionString>(DISPID_VALUE, u"ConnectionString"),
    DispMethod<&_Connection::raw_Close>(5, u"Close"),
    DispMethod<&_Connection::raw_Execute>(
        6, u"Execute",
        {DispIn(u"CommandText"), DispParamSpec{u"RecordsAffected", PARAMFLAG_FOUT | PARAMFLAG_FOPT},
         DispIn(u"Options"), DispRetval()}),
    DispMethod<&_Connection::raw_BeginTrans>(7, u"BeginTrans", {DispRetval()}),
    DispMethod<&_Connection::raw_CommitTrans>(8, u"CommitTrans"),
    DispMethod<&_Connection::raw_RollbackTrans>(9, u"RollbackTrans"),
    DispMethod<&_Connection::raw_Open>(
        10, u"Open",
        {DispIn(u"ConnectionString"), DispIn(u"UserID"), DispIn(u"Password"), DispIn(u"Options")}),
    DispPropGet<&_Connection::get_State>(30, u"State"),
};

// BOF and EOF state VT_BOOL as their result because their raw getters fill a VARIANT_BOOL.
// CursorLocation's get and put share 1033, and Open lets a caller omit Source and ActiveConnection
// but not the three numbers.
inline constexpr DISPMEMBER kRecordsetMembers[] = {
    DispPropGet<&_Recordset::get_BOF>(1002, u"BOF", {DispRetval(VT_BOOL)}),
    DispPropGet<&_Recordset::get_CursorType>(1005, u"CursorType"),
    DispPropGet<&_Recordset::get_EOF>(1006, u"EOF", {DispRetval(VT_BOOL)}),
    DispPropGet<&_Recordset::get_Fields>(DISPID_VALUE, u"Fields"),
    DispPropGet<&_Recordset::get_LockType>(1008, u"LockType"),
    DispPropGet<&_Recordset::get_RecordCount>(1010, u"RecordCount"),
    DispMethod<&_Recordset::raw_Close>(1014, u"Close"),
    DispMethod<&_Recordset::raw_MoveNext>(1018, u"MoveNext"),
    DispMethod<&_Recordset::raw_Open>(1022, u"Open",
                                      {DispOptional(u"Source"), DispOptional(u"ActiveConnection"),
                                       DispIn(u"CursorType"), DispIn(u"LockType"), DispIn(u"Options")}),
    DispPropGet<&_Recordset::get_CursorLocation>(1033, u"CursorLocation"),
    DispPropPut<&_Recordset::put_CursorLocation>(1033, u"CursorLocation"),
    DispPropGet<&_Recordset::get_State>(1054, u"State"),
};

// Index arrives as a VARIANT, so one member serves both a name and an index. The Field it finds
// becomes the call's result.
inline constexpr DISPMEMBER kFieldsMembers[] = {
    DispPropGet<&Fields::get_Count>(1, u"Count"),
    DispPropGet<&Fields::get_Item>(DISPID_VALUE, u"Item", {DispIn(u"Index"), DispRetval()}),
};

// All three members take no parameters; Value is reached whenever a late-bound caller uses a Field
// as a value.
inline constexpr DISPMEMBER kFieldMembers[] = {
    DispPropGet<&Field::get_Name>(1100, u"Name"),
    DispPropGet<&Field::get_Type>(1102, u"Type"),
    DispPropGet<&Field::get_Value>(DISPID_VALUE, u"Value"),
};

// Each entry takes a member pointer of the interface struct, so a table can list only members that
// struct declares, and the compiler rejects any other.
inline constexpr DISPINTERFACEINFO kConnectionInfo =
    DispInterface<_Connection>(u"_Connection", kConnectionMembers);
inline constexpr DISPINTERFACEINFO kRecordsetInfo =
    DispInterface<_Recordset>(u"_Recordset", kRecordsetMembers);
inline constexpr DISPINTERFACEINFO kFieldsInfo = DispInterface<Fields>(u"Fields", kFieldsMembers);
inline constexpr DISPINTERFACEINFO kFieldInfo = DispInterface<Field>(u"Field", kFieldMembers);

// Fields and Field are described here but have no entry in kAdoClasses, so they cannot be created
// by class; callers reach them through a recordset.
inline constexpr const DISPINTERFACEINFO* kAdoInterfaces[] = {&kConnectionInfo, &kRecordsetInfo, &kFieldsInfo,
                                                              &kFieldInfo};
// Each class is named by the struct whose __uuidof is its class id and exposes the interface
// described by the info passed with it.
inline constexpr COCLASSINFO kAdoClasses[] = {
    DispCoClass<Connection>(u"Connection", kConnectionInfo),
    DispCoClass<Recordset>(u"Recordset", kRecordsetInfo),
};
// Registered as ADODB.Connection and ADODB.Recordset.
inline constexpr TYPELIBINFO kAdoLibrary =
    DispTypeLib(LIBID_ADODB, 2, 5, u"ADODB", kAdoInterfaces, kAdoClasses, u"ActiveX Data Objects 2.5");

}  // namespace corvane::ado
