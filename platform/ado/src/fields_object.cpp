/*
 * Exposes a recordset's columns as automation Fields and Field objects that share one
 * RecordsetCore. The collection resolves an index by name or number and hands out a cached Field
 * for that column. Each Field remembers the generation it was made in and refuses to answer after
 * a close or reopen.
 */
#include "fields_object.h"

#include "automation_errors.h"
#include "field_values.h"
#include "wide_text.h"

namespace corvane::ado {
namespace {

constexpr LPCOLESTR kFieldsSource = u"ADODB.Fields";
constexpr LPCOLESTR kFieldSource = u"ADODB.Field";

// The name an index holds, directly or by reference, or null when it holds
// something else (a number).
const BSTR* NameIn(const VARIANT& index) {
    // One level of by-reference VARIANT is unwrapped, so a name passed as a variant reference
    // still counts as a name.
    const VARIANT* value = index.vt == (VT_BYREF | VT_VARIANT) ? index.pvarVal : &index;
    if (value->vt == VT_BSTR) return &value->bstrVal;
    if (value->vt == (VT_BYREF | VT_BSTR)) return value->pbstrVal;
    return nullptr;
}

}  // namespace

FieldsObject::FieldsObject(std::shared_ptr<RecordsetCore> recordset) : recordset_(std::move(recordset)) {}

STDMETHODIMP FieldsObject::get_Count(LONG* c) {
    if (c == nullptr) return E_POINTER;
    return Guarded(kFieldsSource, [&] { *c = static_cast<LONG>(recordset_->Columns().size()); });
}

STDMETHODIMP FieldsObject::get_Item(VARIANT Index, Field** ppvObject) {
    if (ppvObject == nullptr) return E_POINTER;
    *ppvObject = nullptr;
    return Guarded(kFieldsSource, [&] {
        std::size_t count = recordset_->Columns().size();  // raises while closed
        LONG column = -1;
        if (const BSTR* name = NameIn(Index)) {
            column = recordset_->FindColumn(std::u16string_view(*name, SysStringLen(*name)));
        } else {
            _variant_t number;
            // Anything that is not a name is dereferenced and coerced to a 32-bit integer; a value
            // that cannot be coerced is an invalid argument.
            if (FAILED(VariantCopyInd(&number, &Index)) ||
                FAILED(VariantChangeType(&number, &number, 0, VT_I4))) {
                ThrowAdoError(adErrInvalidArgument);
            }
            column = number.lVal;
        }
        // Rejects a negative FindColumn result as well as an out-of-range number: with 3 columns,
        // 0 to 2 succeed, and 3 or -1 give adErrItemNotFound.
        if (column < 0 || static_cast<std::size_t>(column) >= count) ThrowAdoError(adErrItemNotFound);

        // After a reopen the old Field objects are dropped from the cache, because each of them
        // now refuses to answer.
        if (itemsGeneration_ != recordset_->Generation()) {
            items_.assign(count, FieldPtr());
            itemsGeneration_ = recordset_->Generation();
        }
        // The cache keeps its own reference and a copy is detached to the caller, so repeated
        // requests for a column return the same object.
        FieldPtr& item = items_[static_cast<std::size_t>(column)];
        if (!item) item = FieldPtr(new FieldObject(recordset_, static_cast<std::size_t>(column)));
        *ppvObject = FieldPtr(item).Detach();
    });
}

FieldObject::FieldObject(std::shared_ptr<RecordsetCore> recordset, std::size_t column)
    : recordset_(std::move(recordset)), column_(column), generation_(recordset_->Generation()) {}

std::size_t FieldObject::Column() const {
    // A field made before a Close or a new Open fails with adErrObjectClosed, even when the new
    // result has the same columns.
    if (!recordset_->IsOpen() || recordset_->Generation() != generation_) ThrowAdoError(adErrObjectClosed);
    return column_;
}

STDMETHODIMP FieldObject::get_Name(BSTR* pbstr) {
    if (pbstr == nullptr) return E_POINTER;
    *pbstr = nullptr;
    return Guarded(kFieldSource, [&] { *pbstr = BstrFromUtf8(recordset_->Columns()[Column()].name); });
}

STDMETHODIMP FieldObject::get_Type(LONG* pDataType) {
    if (pDataType == nullptr) return E_POINTER;
    return Guarded(kFieldSource, [&] {
        std::size_t column = Column();
        *pDataType = FieldTypeOf(recordset_->Columns()[column].kind, recordset_->CurrentValueOrNull(column));
    });
}

STDMETHODIMP FieldObject::get_Value(VARIANT* pvar) {
    if (pvar == nullptr) return E_POINTER;
    // ValueToVariant expects the VARIANT to start as VT_EMPTY.
    VariantInit(pvar);
    return Guarded(kFieldSource, [&] { ValueToVariant(recordset_->CurrentValue(Column()), pvar); });
}

}  // namespace corvane::ado
