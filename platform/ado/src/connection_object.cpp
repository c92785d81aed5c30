/*
 * Implements the automation Connection on top of a shared ConnectionCore, running the body of each
 * method through Guarded with the source name. Open stores the connection string and opens the
 * core's session. Execute runs text on the active session and reports the rows affected. Unless no
 * records are wanted, it then hands back a forward-only Recordset that adopts the core and the
 * rows. The transaction methods pass straight to the session.
 */
#include "connection_object.h"

#include <algorithm>

#include "automation_errors.h"
#include "recordset_object.h"
#include "wide_text.h"

namespace corvane::ado {
namespace {

constexpr LPCOLESTR kSource = u"ADODB.Connection";

// Reads the options of Execute: how to read the text, and whether rows are
// wanted. Only text is understood.
bool WantsRecords(LONG options) {
    // adCmdUnspecified asks for rows with no further checks; otherwise adExecuteNoRecords is split
    // off, and the rest must name text, unknown or nothing.
    if (options == adCmdUnspecified) return true;
    bool noRecords = (options & adExecuteNoRecords) != 0;
    LONG kind = options & ~adExecuteNoRecords;
    if (kind == adCmdTable || kind == adCmdStoredProc) {
        ThrowAdoError(adErrFeatureNotAvailable,
                      "Only command texts run here; tables and stored procedures "
                      "are not opened by name.");
    }
    if (kind != adCmdText && kind != adCmdUnknown && kind != 0) ThrowAdoError(adErrInvalidArgument);
    return !noRecords;
}

}  // namespace

ConnectionObject::ConnectionObject() : core_(std::make_shared<ConnectionCore>()) {}

STDMETHODIMP ConnectionObject::QueryInterface(REFIID riid, void** ppv) {
    if (ppv != nullptr && riid == kConnectionObjectIdentity) {
        AddRef();
        *ppv = this;
        return S_OK;
    }
    return CoDispatchObject::QueryInterface(riid, ppv);
}

ConnectionObject* ConnectionBehind(IUnknown* object) {
    if (object == nullptr) return nullptr;
    void* found = nullptr;
    if (FAILED(object->QueryInterface(kConnectionObjectIdentity, &found)) || found == nullptr) return nullptr;
    auto* connection = static_cast<ConnectionObject*>(found);
    // The identity answer in QueryInterface added a reference, so it is released at once; the
    // pointer stays valid only while the caller's own reference lasts.
    connection->Release();  // the caller holds the object alive
    return connection;
}

STDMETHODIMP ConnectionObject::get_ConnectionString(BSTR* pbstr) {
    if (pbstr == nullptr) return E_POINTER;
    *pbstr = nullptr;
    return Guarded(kSource, [&] { *pbstr = BstrFromUtf8(connectionString_); });
}

STDMETHODIMP ConnectionObject::put_ConnectionString(BSTR bstr) {
    return Guarded(kSource, [&] {
        if (core_->IsOpen()) ThrowAdoError(adErrObjectOpen);
        connectionString_ = Utf8FromBstr(bstr);
    });
}

STDMETHODIMP ConnectionObject::raw_Close() {
    return Guarded(kSource, [&] {
        // Closing a connection that is already closed is an error here, whereas the core's Close
        // does nothing harmful when repeated.
        if (!core_->IsOpen()) ThrowAdoError(adErrObjectClosed);
        core_->Close();
    });
}

STDMETHODIMP ConnectionObject::raw_Execute(BSTR CommandText, VARIANT* RecordsAffected, LONG Options,
                                           _Recordset** ppiRset) {
    if (ppiRset == nullptr) return E_POINTER;
    *ppiRset = nullptr;
    return Guarded(kSource, [&] {
        Session& session = core_->ActiveSession();
        bool wantsRecords = WantsRecords(Options);
        ExecuteResult result = session.Execute(Utf8FromBstr(CommandText));
        if (RecordsAffected != nullptr) {
            VariantClear(RecordsAffected);
            // The count is clamped into LONG: 5000000000 becomes 2147483647, and anything below -1
            // becomes -1.
            RecordsAffected->lVal =
                static_cast<LONG>(std::clamp<std::int64_t>(result.rowsAffected, -1, 0x7FFFFFFF));
            RecordsAffected->vt = VT_I4;
        }
        if (!wantsRecords) return;
        _RecordsetPtr recordset(new RecordsetObject());
        // A recordset is returned even when the statement gave no rows; it is then left without a
        // connection or rows.
        if (result.rows) {
            static_cast<RecordsetObject*>(recordset.GetInterfacePtr())
                ->Adopt(core_, std::move(result.rows), adOpenForwardOnly);
        }
        *ppiRset = recordset.Detach();
    });
}

STDMETHODIMP ConnectionObject::raw_BeginTrans(LONG* TransactionLevel) {
    return Guarded(kSource, [&] {
        core_->ActiveSession().BeginTransaction();
        // The level reported is always 1, whatever transactions are already running.
        if (TransactionLevel != nullptr) *TransactionLevel = 1;
    });
}

STDMETHODIMP ConnectionObject::raw_CommitTrans() {
    return Guarded(kSource, [&] { core_->ActiveSession().CommitTransaction(); });
}

STDMETHODIMP ConnectionObject::raw_RollbackTrans() {
    return Guarded(kSource, [&] { core_->ActiveSession().RollbackTransaction(); });
}

STDMETHODIMP ConnectionObject::raw_Open(BSTR ConnectionString, BSTR UserID, BSTR Password, LONG Options) {
    return Guarded(kSource, [&] {
        if (core_->IsOpen()) ThrowAdoError(adErrObjectOpen);
        if (Options != adConnectUnspecified && Options != 0) {
            ThrowAdoError(adErrFeatureNotAvailable, "Connections open synchronously only.");
        }
        // An empty argument keeps the string set earlier through ConnectionString.
        if (SysStringLen(ConnectionString) != 0) connectionString_ = Utf8FromBstr(ConnectionString);
        core_->Open(connectionString_, Utf8FromBstr(UserID), Utf8FromBstr(Password));
    });
}

STDMETHODIMP ConnectionObject::get_State(LONG* plObjState) {
    if (plObjState == nullptr) return E_POINTER;
    *plObjState = core_->IsOpen() ? adStateOpen : adStateClosed;
    return S_OK;
}

}  // namespace corvane::ado
