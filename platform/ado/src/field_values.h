// Field values as automation sees them: the VARIANT of a provider's value and
// the ADO type number of a column.
#pragma once

#include "adodef.h"
#include "oleauto.h"
#include "values.h"

namespace corvane::ado {

// Writes `value` into `out` (VT_EMPTY before): Null VT_NULL, text VT_BSTR,
// integers VT_I4 (VT_I8 when beyond 32 bits), exact numbers VT_DECIMAL with
// their scale (a ScaledNumber straight, a Decimal from its text), binary
// floating point VT_R8, truth values VT_BOOL, dates and times VT_DATE (VT_BSTR
// when outside the years VT_DATE holds). An exact number that a DECIMAL cannot
// hold without losing a digit raises DISP_E_OVERFLOW.
void ValueToVariant(const Value& value, VARIANT* out);

// The DataTypeEnum of a column; an untyped one is typed by its current value
// (`current` may be null).
DataTypeEnum FieldTypeOf(ColumnKind kind, const Value* current);

}  // namespace corvane::ado
