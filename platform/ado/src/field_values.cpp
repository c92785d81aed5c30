/*
 * Converts provider values into automation VARIANTs and picks the ADO type number reported for a
 * column. ValueToVariant visits the Value variant with VariantWriter, which has one overload per
 * alternative, and each overload stores the payload before it sets vt. FieldTypeOf maps a declared
 * column kind directly and looks at the current value's alternative only for untyped columns.
 */
#include "field_values.h"

#include <limits>
#include <string>

#include "automation_errors.h"
#include "decimal_text.h"
#include "wide_text.h"

namespace corvane::ado {
namespace {

struct VariantWriter {
    VARIANT* out;

    void operator()(std::monostate) const { out->vt = VT_NULL; }
    void operator()(std::int64_t value) const {
        // Values within LONG range stay VT_I4: -2147483648 is VT_I4, while 2147483648 becomes
        // VT_I8.
        if (value >= std::numeric_limits<LONG>::min() && value <= std::numeric_limits<LONG>::max()) {
            out->lVal = static_cast<LONG>(value);
            out->vt = VT_I4;
        } else {
            out->llVal = value;
            out->vt = VT_I8;
        }
    }
    void operator()(const Decimal& value) const {
        // An empty result means the text needs more digits or more scale than a DECIMAL allows, so
        // the value is refused rather than rounded.
        std::optional<ScaledDecimal> exact = ScaledFromDecimal(value.text);
        if (!exact) {
            throw AdoError(DISP_E_OVERFLOW,
                           "The exact number " + value.text +
                               " does not fit in a DECIMAL (29 digits, 28 after the point).");
        }
        Put(*exact);
    }
    void operator()(const ScaledNumber& value) const { Put(ScaledFromNumber(value)); }
    void Put(const ScaledDecimal& exact) const {
        out->decVal = DECIMAL{};
        out->decVal.scale = static_cast<BYTE>(exact.scale);
        out->decVal.sign = exact.negative ? DECIMAL_NEG : 0;
        // The mantissa is split across the 96-bit DECIMAL, with the low 64 bits in Lo64 and the
        // next 32 in Hi32; 123.45 is mantissa 12345 with scale 2, giving Lo64 12345 and Hi32 0.
        out->decVal.Lo64 = static_cast<ULONGLONG>(exact.mantissa);
        out->decVal.Hi32 = static_cast<ULONG>(exact.mantissa >> 64);
        out->vt = VT_DECIMAL;  // after the value: the kind shares its bytes with wReserved
    }
    void operator()(double value) const {
        out->dblVal = value;
        out->vt = VT_R8;
    }
    void operator()(const std::string& value) const {
        out->bstrVal = BstrFromUtf8(value);
        out->vt = VT_BSTR;
    }
    void operator()(bool value) const {
        out->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
        out->vt = VT_BOOL;
    }
    void operator()(const DateTime& value) const {
        // VT_DATE keeps no more than whole seconds here; the fraction is dropped.
        std::u16string text = WideFromUtf8(value.text.substr(0, value.text.find('.')));
        DATE date = 0;
        // The text without its fraction is parsed under the user's default locale; when parsing
        // fails, the original text, fraction included, is sent as VT_BSTR instead.
        if (SUCCEEDED(VarDateFromStr(text.c_str(), LOCALE_USER_DEFAULT, 0, &date))) {
            out->date = date;
            out->vt = VT_DATE;
        } else {
            (*this)(value.text);
        }
    }
};

}  // namespace

void ValueToVariant(const Value& value, VARIANT* out) { std::visit(VariantWriter{out}, value); }

DataTypeEnum FieldTypeOf(ColumnKind kind, const Value* current) {
    switch (kind) {
        case ColumnKind::Integer:
            return adInteger;
        case ColumnKind::BigInteger:
            return adBigInt;
        case ColumnKind::Decimal:
            return adNumeric;
        case ColumnKind::Real:
            return adDouble;
        case ColumnKind::Text:
            return adVarWChar;
        case ColumnKind::Boolean:
            return adBoolean;
        case ColumnKind::DateTime:
            return adDBTimeStamp;
        case ColumnKind::Untyped:
            break;
    }
    if (current == nullptr) return adVarWChar;
    // Untyped columns follow the current value: an integer reports adBigInt whatever its size, and
    // null, text or a missing row report adVarWChar.
    if (std::holds_alternative<std::int64_t>(*current)) return adBigInt;
    if (std::holds_alternative<double>(*current)) return adDouble;
    if (std::holds_alternative<Decimal>(*current) || std::holds_alternative<ScaledNumber>(*current))
        return adNumeric;
    if (std::holds_alternative<bool>(*current)) return adBoolean;
    if (std::holds_alternative<DateTime>(*current)) return adDBTimeStamp;
    return adVarWChar;
}

}  // namespace corvane::ado
