// The Fields collection and its Field objects. Both follow the recordset's
// current row: a Field handed on (VT_DISPATCH) answers the value of the row
// current when it is read, through its default member Value.
#pragma once

#include <memory>
#include <vector>

#include "ado_type_library.h"
#include <corvane/comobject.h>
#include "recordset_core.h"

namespace corvane::ado {

class FieldsObject final : public CoDispatchObject<FieldsObject, Fields, kFieldsInfo> {
public:
    explicit FieldsObject(std::shared_ptr<RecordsetCore> recordset);

    STDMETHODIMP get_Count(LONG* c) override;
    STDMETHODIMP get_Item(VARIANT Index, Field** ppvObject) override;

private:
    std::shared_ptr<RecordsetCore> recordset_;
    // One Field object per column of the current open, made on first use.
    std::vector<FieldPtr> items_;
    unsigned itemsGeneration_ = 0;
};

class FieldObject final : public CoDispatchObject<FieldObject, Field, kFieldInfo> {
public:
    FieldObject(std::shared_ptr<RecordsetCore> recordset, std::size_t column);

    STDMETHODIMP get_Name(BSTR* pbstr) override;
    STDMETHODIMP get_Type(LONG* pDataType) override;
    STDMETHODIMP get_Value(VARIANT* pvar) override;

private:
    // The column, while the recordset is still in the open that made the field.
    std::size_t Column() const;

    std::shared_ptr<RecordsetCore> recordset_;
    std::size_t column_;
    unsigned generation_;
};

}  // namespace corvane::ado
