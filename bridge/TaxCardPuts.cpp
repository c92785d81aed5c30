/*
 * Turns an edition's put table into values for the tax-card control. ValueToPut reads each put's
 * rule and builds its variant from the current ledger row, the first line row, the sale-price flag
 * or the seller texts. PutAll then puts the results by member name, in table order. ReadAnswer
 * reads RetCode afterwards and matches it as a number against an answer table.
 */
#include "TaxCardPuts.h"

#include <optional>
#include <string>

#include <corvane/comdisp.h>

#include "AutomationError.h"
#include "BstrText.h"
#include "LedgerText.h"
#include "Trace.h"

namespace bridge {
namespace {

// A default _variant_t is VT_EMPTY, so a put that must pass Null sets the type explicitly.
_variant_t NullValue() {
    _variant_t value;
    value.vt = VT_NULL;
    return value;
}

_variant_t Text(std::u16string_view text) { return _variant_t(MakeBstr(text)); }

FieldPtr FieldOf(Fields* fields, std::u16string_view column) {
    return fields->GetItem(_variant_t(MakeBstr(column)));
}

_variant_t ValueOf(Fields* fields, std::u16string_view column) { return FieldOf(fields, column)->GetValue(); }

// A column's text without its surrounding blanks; Null stays Null.
std::optional<std::u16string> Trimmed(Fields* fields, std::u16string_view column) {
    const auto text = TextOf(ValueOf(fields, column));
    if (!text) return std::nullopt;
    return std::u16string(TrimBlanks(*text));
}

// The value a put passes, or none when the member is left out.
std::optional<_variant_t> ValueToPut(const PropertyPut& put, const PutSources& from) {
    switch (put.rule) {
        case PutRule::InvoiceKind: {
            const auto type = TextOf(ValueOf(from.row, put.column));
            // Only the exact text "26" gives 0; any other text, and a Null type, gives 2, passed
            // as a 16-bit integer.
            return _variant_t(static_cast<SHORT>(type && *type == u"26" ? 0 : 2));
        }
        case PutRule::Trimmed: {
            const auto text = Trimmed(from.row, put.column);
            return text ? Text(*text) : NullValue();
        }
        case PutRule::TrimmedIfPresent: {
            const auto text = Trimmed(from.row, put.column);
            if (!text) return std::nullopt;
            return Text(*text);
        }
        case PutRule::TrimmedOrEmpty:
            return Text(Trimmed(from.row, put.column).value_or(u""));
        // Both columns are trimmed and joined, a Null half counting as empty, so "A " and Null
        // give "A". Only when both are Null do the rules differ: JoinedOrNull passes Null and
        // JoinedOrEmpty passes an empty text.
        case PutRule::JoinedOrEmpty:
        case PutRule::JoinedOrNull: {
            const auto first = Trimmed(from.row, put.column);
            const auto second = Trimmed(from.row, put.otherColumn);
            if (!first && !second && put.rule == PutRule::JoinedOrNull) return NullValue();
            return Text(first.value_or(u"") + second.value_or(u""));
        }
        case PutRule::FieldObject:
            // The Field object itself is passed, not its value, so the control reads the column
            // through it.
            return _variant_t(static_cast<IDispatch*>(FieldOf(from.row, put.column)));
        case PutRule::FirstLineField:
            return _variant_t(static_cast<IDispatch*>(FieldOf(from.firstLine, put.column)));
        case PutRule::SalePriceField:
            return _variant_t(
                static_cast<IDispatch*>(FieldOf(from.row, from.salePrice ? put.otherColumn : put.column)));
        case PutRule::SalePriceKind:
            return _variant_t(static_cast<SHORT>(from.salePrice ? 1 : 0));
        case PutRule::FixedText:
            // Here column holds the literal text to pass, not a column name.
            return Text(put.column);
        case PutRule::SellerBankAccount:
            return Text(View(from.sellerBankAccount));
        case PutRule::SellerAddressPhone:
            return Text(View(from.sellerAddressPhone));
        case PutRule::LeadingNumber: {
            const auto text = TextOf(ValueOf(from.row, put.column));
            // A Null raises a type mismatch, and a text for which LeadingNumber gives no value
            // raises an overflow; both errors name the column.
            if (!text) RaiseError(DISP_E_TYPEMISMATCH, u"Invalid use of Null: " + std::u16string(put.column));
            const auto number = LeadingNumber(*text);
            if (!number) RaiseError(DISP_E_OVERFLOW, u"Overflow: " + std::u16string(put.column));
            return _variant_t(*number);
        }
    }
    // Reached only for a rule value outside the cases above.
    RaiseError(E_UNEXPECTED, u"Unknown put rule");
}

}  // namespace

void PutAll(IDispatch* taxCard, std::span<const PropertyPut> puts, const PutSources& from) {
    for (const PropertyPut& put : puts) {
        const std::optional<_variant_t> value = ValueToPut(put, from);
        // A put with no value is skipped, leaving that member as the control already has it.
        if (value) _com_put_property(taxCard, MakeBstr(put.member), *value);
    }
}

void CallTaxCard(IDispatch* taxCard, const OLECHAR* method) { _com_call_method(taxCard, method); }

_variant_t ReadTaxCard(IDispatch* taxCard, const OLECHAR* property) {
    return _com_get_property(taxCard, property);
}

std::optional<TaxCardAnswer> ReadAnswer(IDispatch* taxCard, std::span<const TaxCardAnswer> answers) {
    const _variant_t retCode = ReadTaxCard(taxCard, u"RetCode");
    // Traced before conversion, so a code that is not a number still shows in the trace.
    TraceTaxCardValue(u"RetCode", retCode);
    _variant_t code;
    // VariantChangeType turns a text "4013" or an integer into 4013.0 for the lookup; anything
    // that cannot convert gives no answer.
    if (FAILED(VariantChangeType(&code, &retCode, 0, VT_R8))) return std::nullopt;
    return FindAnswer(answers, code.dblVal);
}

}  // namespace bridge
