// The Recordset object (ADODB.Recordset).
#pragma once

#include <memory>

#include "ado_type_library.h"
#include <corvane/comobject.h>
#include <corvane/uuid.h>
#include "recordset_core.h"

namespace corvane::ado {

class ConnectionCore;

class RecordsetObject final : public CoDispatchObject<RecordsetObject, _Recordset, kRecordsetInfo> {
public:
    RecordsetObject();

    STDMETHODIMP get_BOF(VARIANT_BOOL* pb) override;
    STDMETHODIMP get_CursorType(LONG* plCursorType) override;
    STDMETHODIMP get_EOF(VARIANT_BOOL* pb) override;
    STDMETHODIMP get_Fields(Fields** ppvObject) override;
    STDMETHODIMP get_LockType(LONG* plLockType) override;
    STDMETHODIMP get_RecordCount(LONG* pl) override;
    STDMETHODIMP raw_Close() override;
    STDMETHODIMP raw_MoveNext() override;
    STDMETHODIMP raw_Open(VARIANT Source, VARIANT ActiveConnection, LONG CursorType, LONG LockType,
                          LONG Options) override;
    STDMETHODIMP get_CursorLocation(LONG* plCursorLoc) override;
    STDMETHODIMP put_CursorLocation(LONG lCursorLoc) override;
    STDMETHODIMP get_State(LONG* plObjState) override;

    // Opens the recordset on rows already run on `connection` (Connection.Execute).
    void Adopt(const std::shared_ptr<ConnectionCore>& connection, std::unique_ptr<ResultSet> rows,
               CursorTypeEnum cursor);

private:
    std::shared_ptr<RecordsetCore> core_;
    FieldsPtr fields_;  // made on first use, for the life of the object
};

CORVANE_UUID(RecordsetObject, "00000535-0000-0010-8000-00AA006D2EA4")  // the class Recordset

}  // namespace corvane::ado
