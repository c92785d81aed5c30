// ActiveX Data Objects as the system uses them: Connection, Recordset, Fields
// and Field, automation objects of the in-process server "ADODB" (this
// layer's library), created by class (Connection, Recordset) through COM.
//
// Each interface has its raw members (vtable order as the platform's, a
// subset of them) and the wrappers a client calls, in the style of an
// imported type library with EOF renamed to EndOfFile: a wrapper throws
// _com_error (with the object's error information) when the member fails.
// Use the smart pointers _ConnectionPtr, _RecordsetPtr, FieldsPtr, FieldPtr:
//
//   _RecordsetPtr rs;
//   rs.CreateInstance(__uuidof(Recordset));
//   rs->Open(_variant_t(sql), _variant_t(static_cast<IDispatch*>(CN)), adOpenStatic, adLockReadOnly, -1);
//   while (!rs->GetEndOfFile()) { _variant_t v = rs->GetFields()->GetItem("cInvName")->GetValue();
//   rs->MoveNext(); }
//
// Enumerations travel as LONG at the vtable; the wrappers take the enums.
#pragma once

#include "adodef.h"
#include "comdef.h"
#include <corvane/uuid.h>

struct _Connection;
struct _Recordset;
struct Fields;
struct Field;
struct Connection;  // the creatable classes, named for __uuidof only
struct Recordset;

CORVANE_UUID(_Connection, "00000550-0000-0010-8000-00AA006D2EA4")
CORVANE_UUID(_Recordset, "0000054F-0000-0010-8000-00AA006D2EA4")
CORVANE_UUID(Fields, "00000564-0000-0010-8000-00AA006D2EA4")
CORVANE_UUID(Field, "0000054C-0000-0010-8000-00AA006D2EA4")
CORVANE_UUID(Connection, "00000514-0000-0010-8000-00AA006D2EA4")
CORVANE_UUID(Recordset, "00000535-0000-0010-8000-00AA006D2EA4")

// The type library ADODB, version 2.5, that the layer's module carries.
inline constexpr GUID LIBID_ADODB = corvane::ole::GuidFromLiteral("00000205-0000-0010-8000-00AA006D2EA4");
inline constexpr CLSID CLSID_Connection = __uuidof(Connection);
inline constexpr CLSID CLSID_Recordset = __uuidof(Recordset);

_COM_SMARTPTR_TYPEDEF(_Connection, __uuidof(_Connection));
_COM_SMARTPTR_TYPEDEF(_Recordset, __uuidof(_Recordset));
_COM_SMARTPTR_TYPEDEF(Fields, __uuidof(Fields));
_COM_SMARTPTR_TYPEDEF(Field, __uuidof(Field));

// A connection to one database, chosen by the connection string:
//   Provider=SQLite;Data Source=FILE              (SQLite is the default provider)
//   Provider=PostgreSQL;<libpq keywords or URI>
struct _Connection : IDispatch {
    STDMETHOD(get_ConnectionString)(BSTR* pbstr) PURE;
    // Only while closed.
    STDMETHOD(put_ConnectionString)(BSTR bstr) PURE;
    // Closes the recordsets opened on it and rolls back a transaction left running.
    STDMETHOD(raw_Close)() PURE;
    // Runs the statements of CommandText. RecordsAffected (may be null) gets
    // the rows changed, as VT_I4. Options: adCmdText, adCmdUnknown or
    // unspecified (-1), plus adExecuteNoRecords. The recordset: forward-only
    // over the rows a statement returned, else closed; null with adExecuteNoRecords.
    STDMETHOD(raw_Execute)
    (BSTR CommandText, VARIANT* RecordsAffected, LONG Options, _Recordset** ppiRset) PURE;
    // Answers the transaction's level, 1: transactions do not nest.
    STDMETHOD(raw_BeginTrans)(LONG* TransactionLevel) PURE;
    STDMETHOD(raw_CommitTrans)() PURE;
    STDMETHOD(raw_RollbackTrans)() PURE;
    // An empty ConnectionString opens the ConnectionString property. UserID
    // and Password go to a PostgreSQL server; SQLite has no accounts.
    STDMETHOD(raw_Open)(BSTR ConnectionString, BSTR UserID, BSTR Password, LONG Options) PURE;
    STDMETHOD(get_State)(LONG* plObjState) PURE;

    _bstr_t GetConnectionString();
    void PutConnectionString(_bstr_t pbstr);
    HRESULT Close();
    _RecordsetPtr Execute(_bstr_t CommandText, VARIANT* RecordsAffected, LONG Options);
    LONG BeginTrans();
    HRESULT CommitTrans();
    HRESULT RollbackTrans();
    HRESULT Open(_bstr_t ConnectionString, _bstr_t UserID, _bstr_t Password, LONG Options);
    LONG GetState();
};

// The rows of one statement, with a current row.
struct _Recordset : IDispatch {
    // True before the first row: only for a recordset without rows.
    STDMETHOD(get_BOF)(VARIANT_BOOL* pb) PURE;
    STDMETHOD(get_CursorType)(LONG* plCursorType) PURE;
    // True past the last row (at once for a recordset without rows).
    STDMETHOD(get_EOF)(VARIANT_BOOL* pb) PURE;
    STDMETHOD(get_Fields)(Fields** ppvObject) PURE;
    STDMETHOD(get_LockType)(LONG* plLockType) PURE;
    // The number of rows of a static cursor; -1 for a forward-only one.
    STDMETHOD(get_RecordCount)(LONG* pl) PURE;
    STDMETHOD(raw_Close)() PURE;
    STDMETHOD(raw_MoveNext)() PURE;
    // Source: the statement (VT_BSTR); ActiveConnection: an open Connection
    // (VT_DISPATCH); CursorType, LockType and Options as the enums say, -1 for
    // unspecified. A statement that returns no rows leaves the recordset closed.
    STDMETHOD(raw_Open)
    (VARIANT Source, VARIANT ActiveConnection, LONG CursorType, LONG LockType, LONG Options) PURE;
    STDMETHOD(get_CursorLocation)(LONG* plCursorLoc) PURE;
    // Only while closed.
    STDMETHOD(put_CursorLocation)(LONG lCursorLoc) PURE;
    STDMETHOD(get_State)(LONG* plObjState) PURE;

    VARIANT_BOOL GetBOF();
    CursorTypeEnum GetCursorType();
    VARIANT_BOOL GetEndOfFile();
    FieldsPtr GetFields();
    LockTypeEnum GetLockType();
    LONG GetRecordCount();
    HRESULT Close();
    HRESULT MoveNext();
    HRESULT Open(const _variant_t& Source, const _variant_t& ActiveConnection, CursorTypeEnum CursorType,
                 LockTypeEnum LockType, LONG Options);
    CursorLocationEnum GetCursorLocation();
    void PutCursorLocation(CursorLocationEnum plCursorLoc);
    LONG GetState();
};

// The columns of a recordset.
struct Fields : IDispatch {
    STDMETHOD(get_Count)(LONG* c) PURE;
    // By name (without regard to case) or by index from 0; the default member.
    STDMETHOD(get_Item)(VARIANT Index, Field** ppvObject) PURE;

    LONG GetCount();
    FieldPtr GetItem(const _variant_t& Index);
};

// One column of a recordset; its value is that of the recordset's current row.
struct Field : IDispatch {
    STDMETHOD(get_Name)(BSTR* pbstr) PURE;
    STDMETHOD(get_Type)(LONG* pDataType) PURE;
    // The default member. Text VT_BSTR, integers VT_I4 (VT_I8 beyond 32 bits),
    // exact numbers VT_DECIMAL with every digit and the column's scale, binary
    // floating point VT_R8, truth values VT_BOOL, dates VT_DATE, Null VT_NULL.
    STDMETHOD(get_Value)(VARIANT* pvar) PURE;

    _bstr_t GetName();
    DataTypeEnum GetType();
    _variant_t GetValue();
};

// --- the wrappers -----------------------------------------------------------------

#define CORVANE_ADO_CHECK(hr, Interface) \
    if (FAILED(hr)) _com_issue_errorex(hr, this, __uuidof(Interface))

inline _bstr_t _Connection::GetConnectionString() {
    BSTR text = nullptr;
    HRESULT hr = get_ConnectionString(&text);
    CORVANE_ADO_CHECK(hr, _Connection);
    return _bstr_t(text, false);
}
inline void _Connection::PutConnectionString(_bstr_t pbstr) {
    HRESULT hr = put_ConnectionString(pbstr.GetBSTR());
    CORVANE_ADO_CHECK(hr, _Connection);
}
inline HRESULT _Connection::Close() {
    HRESULT hr = raw_Close();
    CORVANE_ADO_CHECK(hr, _Connection);
    return hr;
}
inline _RecordsetPtr _Connection::Execute(_bstr_t CommandText, VARIANT* RecordsAffected, LONG Options) {
    _Recordset* rows = nullptr;
    HRESULT hr = raw_Execute(CommandText.GetBSTR(), RecordsAffected, Options, &rows);
    CORVANE_ADO_CHECK(hr, _Connection);
    return _RecordsetPtr(rows, false);
}
inline LONG _Connection::BeginTrans() {
    LONG level = 0;
    HRESULT hr = raw_BeginTrans(&level);
    CORVANE_ADO_CHECK(hr, _Connection);
    return level;
}
inline HRESULT _Connection::CommitTrans() {
    HRESULT hr = raw_CommitTrans();
    CORVANE_ADO_CHECK(hr, _Connection);
    return hr;
}
inline HRESULT _Connection::RollbackTrans() {
    HRESULT hr = raw_RollbackTrans();
    CORVANE_ADO_CHECK(hr, _Connection);
    return hr;
}
inline HRESULT _Connection::Open(_bstr_t ConnectionString, _bstr_t UserID, _bstr_t Password, LONG Options) {
    HRESULT hr = raw_Open(ConnectionString.GetBSTR(), UserID.GetBSTR(), Password.GetBSTR(), Options);
    CORVANE_ADO_CHECK(hr, _Connection);
    return hr;
}
inline LONG _Connection::GetState() {
    LONG state = 0;
    HRESULT hr = get_State(&state);
    CORVANE_ADO_CHECK(hr, _Connection);
    return state;
}

inline VARIANT_BOOL _Recordset::GetBOF() {
    VARIANT_BOOL value = VARIANT_FALSE;
    HRESULT hr = get_BOF(&value);
    CORVANE_ADO_CHECK(hr, _Recordset);
    return value;
}
inline CursorTypeEnum _Recordset::GetCursorType() {
    LONG value = 0;
    HRESULT hr = get_CursorType(&value);
    CORVANE_ADO_CHECK(hr, _Recordset);
    return static_cast<CursorTypeEnum>(value);
}
inline VARIANT_BOOL _Recordset::GetEndOfFile() {
    VARIANT_BOOL value = VARIANT_FALSE;
    HRESULT hr = get_EOF(&value);
    CORVANE_ADO_CHECK(hr, _Recordset);
    return value;
}
inline FieldsPtr _Recordset::GetFields() {
    Fields* fields = nullptr;
    HRESULT hr = get_Fields(&fields);
    CORVANE_ADO_CHECK(hr, _Recordset);
    return FieldsPtr(fields, false);
}
inline LockTypeEnum _Recordset::GetLockType() {
    LONG value = 0;
    HRESULT hr = get_LockType(&value);
    CORVANE_ADO_CHECK(hr, _Recordset);
    return static_cast<LockTypeEnum>(value);
}
inline LONG _Recordset::GetRecordCount() {
    LONG value = 0;
    HRESULT hr = get_RecordCount(&value);
    CORVANE_ADO_CHECK(hr, _Recordset);
    return value;
}
inline HRESULT _Recordset::Close() {
    HRESULT hr = raw_Close();
    CORVANE_ADO_CHECK(hr, _Recordset);
    return hr;
}
inline HRESULT _Recordset::MoveNext() {
    HRESULT hr = raw_MoveNext();
    CORVANE_ADO_CHECK(hr, _Recordset);
    return hr;
}
inline HRESULT _Recordset::Open(const _variant_t& Source, const _variant_t& ActiveConnection,
                                CursorTypeEnum CursorType, LockTypeEnum LockType, LONG Options) {
    HRESULT hr = raw_Open(Source, ActiveConnection, CursorType, LockType, Options);
    CORVANE_ADO_CHECK(hr, _Recordset);
    return hr;
}
inline CursorLocationEnum _Recordset::GetCursorLocation() {
    LONG value = 0;
    HRESULT hr = get_CursorLocation(&value);
    CORVANE_ADO_CHECK(hr, _Recordset);
    return static_cast<CursorLocationEnum>(value);
}
inline void _Recordset::PutCursorLocation(CursorLocationEnum plCursorLoc) {
    HRESULT hr = put_CursorLocation(plCursorLoc);
    CORVANE_ADO_CHECK(hr, _Recordset);
}
inline LONG _Recordset::GetState() {
    LONG state = 0;
    HRESULT hr = get_State(&state);
    CORVANE_ADO_CHECK(hr, _Recordset);
    return state;
}

inline LONG Fields::GetCount() {
    LONG count = 0;
    HRESULT hr = get_Count(&count);
    CORVANE_ADO_CHECK(hr, Fields);
    return count;
}
inline FieldPtr Fields::GetItem(const _variant_t& Index) {
    Field* field = nullptr;
    HRESULT hr = get_Item(Index, &field);
    CORVANE_ADO_CHECK(hr, Fields);
    return FieldPtr(field, false);
}

inline _bstr_t Field::GetName() {
    BSTR name = nullptr;
    HRESULT hr = get_Name(&name);
    CORVANE_ADO_CHECK(hr, Field);
    return _bstr_t(name, false);
}
inline DataTypeEnum Field::GetType() {
    LONG type = 0;
    HRESULT hr = get_Type(&type);
    CORVANE_ADO_CHECK(hr, Field);
    return static_cast<DataTypeEnum>(type);
}
inline _variant_t Field::GetValue() {
    _variant_t value;
    HRESULT hr = get_Value(&value);
    CORVANE_ADO_CHECK(hr, Field);
    return value;
}

#undef CORVANE_ADO_CHECK
