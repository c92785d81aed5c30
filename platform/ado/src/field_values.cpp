#include "field_values.h"

#include <limits>
#include <string>

#include "automation_errors.h"
#include "wide_text.h"

namespace corvane::ado {
namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr std::size_t kMaxDecimalDigits = 29;

// The DECIMAL of a canonical decimal text, or false when it does not fit: more
// than 28 places after the point or a mantissa of 96 bits or more, after
// dropping only trailing zeros of the fraction.
bool DecimalFromText(const std::string& text, DECIMAL& out) {
    bool negative = !text.empty() && text.front() == '-';
    std::string digits;
    int scale = 0;
    bool inFraction = false;
    for (char c : text) {
        if (c == '.') {
            inFraction = true;
        } else if (c >= '0' && c <= '9') {
            digits += c;
            if (inFraction) ++scale;
        }
    }
    std::size_t firstNonZero = digits.find_first_not_of('0');
    digits.erase(0, firstNonZero == std::string::npos ? digits.size() : firstNonZero);
    while ((scale > DECIMAL_MAX_SCALE || digits.size() > kMaxDecimalDigits) && scale > 0 && !digits.empty() &&
           digits.back() == '0') {
        digits.pop_back();
        --scale;
    }
    if (scale > DECIMAL_MAX_SCALE || digits.size() > kMaxDecimalDigits) return false;
    const Wide limit = Wide{1} << 96;
    Wide mantissa = 0;
    for (char c : digits) mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
    if (mantissa >= limit) return false;
    out = DECIMAL{};
    out.scale = static_cast<BYTE>(scale);
    out.sign = negative && mantissa != 0 ? DECIMAL_NEG : 0;
    out.Lo64 = static_cast<ULONGLONG>(mantissa);
    out.Hi32 = static_cast<ULONG>(mantissa >> 64);
    return true;
}

struct VariantWriter {
    VARIANT* out;

    void operator()(std::monostate) const { out->vt = VT_NULL; }
    void operator()(std::int64_t value) const {
        if (value >= std::numeric_limits<LONG>::min() && value <= std::numeric_limits<LONG>::max()) {
            out->lVal = static_cast<LONG>(value);
            out->vt = VT_I4;
        } else {
            out->llVal = value;
            out->vt = VT_I8;
        }
    }
    void operator()(const Decimal& value) const {
        DECIMAL exact;
        if (!DecimalFromText(value.text, exact)) {
            throw AdoError(DISP_E_OVERFLOW,
                           "The exact number " + value.text +
                               " does not fit in a DECIMAL (29 digits, 28 after the point).");
        }
        out->decVal = exact;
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
    if (std::holds_alternative<std::int64_t>(*current)) return adBigInt;
    if (std::holds_alternative<double>(*current)) return adDouble;
    if (std::holds_alternative<Decimal>(*current)) return adNumeric;
    if (std::holds_alternative<bool>(*current)) return adBoolean;
    if (std::holds_alternative<DateTime>(*current)) return adDBTimeStamp;
    return adVarWChar;
}

}  // namespace corvane::ado
