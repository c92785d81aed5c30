// The Connection object (ADODB.Connection).
#pragma once

#include <memory>
#include <string>

#include "ado_type_library.h"
#include <corvane/comobject.h>
#include <corvane/uuid.h>
#include "connection_core.h"

namespace corvane::ado {

class ConnectionObject final : public CoDispatchObject<ConnectionObject, _Connection, kConnectionInfo> {
public:
    ConnectionObject();

    // Besides the interfaces, answers kConnectionObjectIdentity with the
    // object itself, which is how a Recordset knows the connection it is
    // handed as an IDispatch to be one of ours.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;

    STDMETHODIMP get_ConnectionString(BSTR* pbstr) override;
    STDMETHODIMP put_ConnectionString(BSTR bstr) override;
    STDMETHODIMP raw_Close() override;
    STDMETHODIMP raw_Execute(BSTR CommandText, VARIANT* RecordsAffected, LONG Options,
                             _Recordset** ppiRset) override;
    STDMETHODIMP raw_BeginTrans(LONG* TransactionLevel) override;
    STDMETHODIMP raw_CommitTrans() override;
    STDMETHODIMP raw_RollbackTrans() override;
    STDMETHODIMP raw_Open(BSTR ConnectionString, BSTR UserID, BSTR Password, LONG Options) override;
    STDMETHODIMP get_State(LONG* plObjState) override;

    const std::shared_ptr<ConnectionCore>& core() const { return core_; }

private:
    std::shared_ptr<ConnectionCore> core_;
    std::string connectionString_;  // UTF-8
};

// The private identity of ConnectionObject (not an interface).
inline constexpr IID kConnectionObjectIdentity =
    corvane::ole::GuidFromLiteral("6d3c1f0e-8a52-4b7e-9c41-2f7a0d5e9b13");

// The ConnectionObject behind an automation object, or null when it is none
// of ours. The caller gets no reference of its own.
ConnectionObject* ConnectionBehind(IUnknown* object);

CORVANE_UUID(ConnectionObject, "00000514-0000-0010-8000-00AA006D2EA4")  // the class Connection

}  // namespace corvane::ado
