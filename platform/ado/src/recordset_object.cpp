/*
 * Implements the automation Recordset over a RecordsetCore that it shares with its Fields object
 * and, once opened, with its connection. Open goes through these steps: it reads each by-reference
 * argument as its value, finds the Connection object behind the second argument, and maps the
 * requested cursor through ServedCursor. It then checks the lock type and options, runs the text
 * as one query on the connection's session, and gives the rows to Adopt. BOF, EOF, RecordCount,
 * Fields, Close, MoveNext, Open and the CursorLocation setter run inside Guarded, which receives
 * whatever the core or the checks throw. CursorType, LockType, CursorLocation and State answer
 * directly, even while closed. CursorLocation can change only while closed, and Open reads it to
 * choose the cursor.
 */
#include "recordset_object.h"

#include <limits>

#include "automation_errors.h"
#include "connection_object.h"
#include "fields_object.h"
#include "wide_text.h"

namespace corvane::ado {
namespace {

// The source name handed to Guarded with every error raised in this file.
constexpr LPCOLESTR kSource = u"ADODB.Recordset";

// A by-reference argument as the value it points at.
_variant_t Dereferenced(const VARIANT& argument) {
    _variant_t value;
    // VariantCopyInd follows a VT_BYREF argument to the value it points at, and it copies a plain
    // argument as it is.
    if (FAILED(VariantCopyInd(&value, &argument))) ThrowAdoError(adErrInvalidArgument);
    return value;
}

bool IsMissing(const VARIANT& value) {
    // An optional argument that is left out arrives either as VT_EMPTY or as VT_ERROR holding
    // DISP_E_PARAMNOTFOUND, and both count as missing.
    return value.vt == VT_EMPTY || (value.vt == VT_ERROR && value.scode == DISP_E_PARAMNOTFOUND);
}

// The cursor served for the one asked for: keyset and dynamic cursors, and
// every cursor on the client side, are served static, as the platform
// substitutes what a provider lacks.
CursorTypeEnum ServedCursor(LONG asked, CursorLocationEnum location) {
    // For example, adOpenForwardOnly with adUseClient gives adOpenStatic, and with adUseServer it
    // stays adOpenForwardOnly. adOpenKeyset gives adOpenStatic at either location. Any number
    // outside the listed constants is refused.
    switch (asked) {
        case adOpenUnspecified:
        case adOpenForwardOnly:
            return location == adUseClient ? adOpenStatic : adOpenForwardOnly;
        case adOpenKeyset:
        case adOpenDynamic:
        case adOpenStatic:
            return adOpenStatic;
        default:
            ThrowAdoError(adErrInvalidArgument);
    }
}

void CheckLockType(LONG lock) {
    // adLockUnspecified passes, and so does any value from adLockReadOnly to
    // adLockBatchOptimistic. The value is only checked here and is not kept, because get_LockType
    // always answers adLockReadOnly.
    if (lock != adLockUnspecified && (lock < adLockReadOnly || lock > adLockBatchOptimistic)) {
        ThrowAdoError(adErrInvalidArgument);
    }
}

void CheckOptions(LONG options) {
    // Only these three values pass. Any other value is refused, including a command type combined
    // with further option bits.
    if (options == adCmdUnspecified || options == adCmdText || options == adCmdUnknown) return;
    if (options == adCmdTable || options == adCmdStoredProc) {
        ThrowAdoError(adErrFeatureNotAvailable,
                      "Only command texts are opened; tables and stored procedures "
                      "are not opened by name.");
    }
    ThrowAdoError(adErrInvalidArgument);
}

}  // namespace

// The core is shared, so the Fields object and the connection see the same rows and state as this
// object.
RecordsetObject::RecordsetObject() : core_(std::make_shared<RecordsetCore>()) {}

void RecordsetObject::Adopt(const std::shared_ptr<ConnectionCore>& connection,
                            std::unique_ptr<ResultSet> rows, CursorTypeEnum cursor) {
    // A statement without columns returned no rows: the recordset stays closed.
    if (rows->Columns().empty()) return;
    // The core is opened before the connection is told about it, so when Open throws, the
    // connection never holds a core that failed to open.
    core_->Open(connection, std::move(rows), cursor);
    connection->Adopt(core_);
}

STDMETHODIMP RecordsetObject::get_BOF(VARIANT_BOOL* pb) {
    if (pb == nullptr) return E_POINTER;
    // While closed, AtBOF raises adErrObjectClosed, and Guarded receives it.
    return Guarded(kSource, [&] { *pb = core_->AtBOF() ? VARIANT_TRUE : VARIANT_FALSE; });
}

STDMETHODIMP RecordsetObject::get_CursorType(LONG* plCursorType) {
    // This answers without Guarded, so it works while closed: it gives the core's cursor type,
    // which is adOpenForwardOnly before any open.
    if (plCursorType == nullptr) return E_POINTER;
    *plCursorType = core_->CursorType();
    return S_OK;
}

STDMETHODIMP RecordsetObject::get_EOF(VARIANT_BOOL* pb) {
    if (pb == nullptr) return E_POINTER;
    return Guarded(kSource, [&] { *pb = core_->AtEOF() ? VARIANT_TRUE : VARIANT_FALSE; });
}

STDMETHODIMP RecordsetObject::get_Fields(Fields** ppvObject) {
    if (ppvObject == nullptr) return E_POINTER;
    *ppvObject = nullptr;
    return Guarded(kSource, [&] {
        // The Fields object is made once and kept. Because it holds core_, it follows later closes
        // and opens. Copying fields_ adds the reference that Detach passes to the caller, while
        // fields_ keeps its own.
        if (!fields_) fields_ = FieldsPtr(new FieldsObject(core_));
        *ppvObject = FieldsPtr(fields_).Detach();
    });
}

STDMETHODIMP RecordsetObject::get_LockType(LONG* plLockType) {
    if (plLockType == nullptr) return E_POINTER;
    *plLockType = adLockReadOnly;  // recordsets here are never updated
    return S_OK;
}

STDMETHODIMP RecordsetObject::get_RecordCount(LONG* pl) {
    if (pl == nullptr) return E_POINTER;
    return Guarded(kSource, [&] {
        std::int64_t count = core_->RecordCount();
        // A forward-only count of -1 passes through unchanged. A count above 2147483647 is refused
        // instead of being cut short by the cast.
        if (count > std::numeric_limits<LONG>::max()) {
            ThrowAdoError(adErrFeatureNotAvailable, "The recordset holds more rows than a count can tell.");
        }
        *pl = static_cast<LONG>(count);
    });
}

STDMETHODIMP RecordsetObject::raw_Close() {
    return Guarded(kSource, [&] {
        // Closing a recordset that is already closed is an error, not a no-op.
        if (!core_->IsOpen()) ThrowAdoError(adErrObjectClosed);
        core_->Close();
    });
}

STDMETHODIMP RecordsetObject::raw_MoveNext() {
    // Past the last row, the core raises adErrNoCurrentRecord, and Guarded receives it.
    return Guarded(kSource, [&] { core_->MoveNext(); });
}

STDMETHODIMP RecordsetObject::raw_Open(VARIANT Source, VARIANT ActiveConnection, LONG CursorType,
                                       LONG LockType, LONG Options) {
    return Guarded(kSource, [&] {
        // An open recordset must be closed before it can be opened again.
        if (core_->IsOpen()) ThrowAdoError(adErrObjectOpen);
        _variant_t source = Dereferenced(Source);
        // Only statement text is accepted as the source; any other kind of value is refused.
        if (source.vt != VT_BSTR) {
            ThrowAdoError(adErrInvalidArgument, "The source of a recordset is a statement text (VT_BSTR).");
        }
        _variant_t connection = Dereferenced(ActiveConnection);
        ConnectionObject* owner = nullptr;
        // Only an object can name the connection, so a connection string here ends in
        // adErrInvalidConnection. So does an object that ConnectionBehind cannot resolve, and so
        // does a closed connection.
        if (!IsMissing(connection) && (connection.vt == VT_DISPATCH || connection.vt == VT_UNKNOWN)) {
            owner = ConnectionBehind(connection.punkVal);
        }
        if (owner == nullptr || !owner->core()->IsOpen()) ThrowAdoError(adErrInvalidConnection);
        // Cursor, lock type and options are all checked before any text reaches the database, so a
        // bad argument never runs a statement.
        CursorTypeEnum cursor = ServedCursor(CursorType, core_->cursorLocation);
        CheckLockType(LockType);
        CheckOptions(Options);
        // The served cursor picks the kind of result: adOpenStatic asks the session for all rows
        // at once, and every other cursor streams forward-only.
        std::unique_ptr<ResultSet> rows = owner->core()->ActiveSession().Query(
            Utf8FromBstr(source.bstrVal),
            cursor == adOpenStatic ? CursorKind::Static : CursorKind::ForwardOnly);
        // A statement that returns no columns leaves the recordset closed without raising an
        // error.
        Adopt(owner->core(), std::move(rows), cursor);
    });
}

STDMETHODIMP RecordsetObject::get_CursorLocation(LONG* plCursorLoc) {
    if (plCursorLoc == nullptr) return E_POINTER;
    *plCursorLoc = core_->cursorLocation;
    return S_OK;
}

STDMETHODIMP RecordsetObject::put_CursorLocation(LONG lCursorLoc) {
    return Guarded(kSource, [&] {
        if (core_->IsOpen()) ThrowAdoError(adErrObjectOpen);
        // adUseNone is accepted as input but is stored as adUseServer, so reading CursorLocation
        // back never gives adUseNone.
        if (lCursorLoc != adUseServer && lCursorLoc != adUseClient && lCursorLoc != adUseNone) {
            ThrowAdoError(adErrInvalidArgument);
        }
        // adUseNone is the platform's old name for the server side.
        core_->cursorLocation = lCursorLoc == adUseClient ? adUseClient : adUseServer;
    });
}

STDMETHODIMP RecordsetObject::get_State(LONG* plObjState) {
    if (plObjState == nullptr) return E_POINTER;
    *plObjState = core_->IsOpen() ? adStateOpen : adStateClosed;
    return S_OK;
}

}  // namespace corvane::ado
