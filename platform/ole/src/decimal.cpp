// DECIMAL: exact text in and out, and conversions to and from the other
// numbers. Text is read and written without the process locale.
#include "decimal.h"

#include <charconv>
#include <cmath>
#include <string>

#include "oleauto.h"
#include <corvane/bstrutf8.h>

namespace corvane::ole {

namespace {

// Hi32 and Lo64 together give 96 bits; 2^96 has 29 decimal digits, which is why text needing more
// is refused.
constexpr Magnitude kLimit = static_cast<Magnitude>(1) << 96;  // magnitudes stay below this

// The scale must be at most 28, and the sign may hold no bit besides DECIMAL_NEG.
bool Valid(const DECIMAL& d) { return d.scale <= kMaxDecimalScale && (d.sign & ~DECIMAL_NEG) == 0; }

// Builds the digits most significant first by repeated division by 10, so 1205 gives "1205"; zero
// gives "0", not an empty string.
std::string DigitsOf(Magnitude m) {
    if (m == 0) return "0";
    std::string digits;
    while (m) {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
        m /= 10;
    }
    return digits;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Rounds away the last digit of digits (half to even, sticky: a non-zero digit
// was dropped before). digits stays non-empty.
void DropLastDigit(std::string& digits, bool& sticky) {
    const int last = digits.back() - '0';
    digits.pop_back();
    // Dropping the only digit leaves "0", so a round-up still yields a digit: "7" becomes "1" and
    // "3" becomes "0".
    if (digits.empty()) digits = "0";
    const int before = digits.back() - '0';
    // Rounds half to even, using the sticky flag: "125" gives "12" and "135" gives "14"; "1251"
    // drops the 1 first, which sets sticky, so its "125" then gives "13".
    const bool up = last > 5 || (last == 5 && (sticky || before % 2 == 1));
    sticky = sticky || last != 0;
    if (!up) return;
    int i = static_cast<int>(digits.size()) - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    // A carry through nines can add a digit, as "99" rounding up to "100"; the caller checks the
    // length again.
    if (i < 0)
        digits.insert(digits.begin(), '1');
    else
        ++digits[i];
}

}  // namespace

DECIMAL MakeDecimal(bool negative, Magnitude magnitude, BYTE scale) {
    DECIMAL d{};
    d.scale = scale;
    // Zero never carries the sign, so a negative zero cannot be built.
    d.sign = negative && magnitude != 0 ? DECIMAL_NEG : 0;
    d.Hi32 = static_cast<ULONG>(magnitude >> 64);
    d.Lo64 = static_cast<ULONGLONG>(magnitude);
    return d;
}

HRESULT DecimalFromText(std::string_view text, DECIMAL& out) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    std::size_t end = text.size();
    while (end > i && IsBlank(text[end - 1])) --end;
    text = text.substr(i, end - i);
    i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::string digits;
    long long exponent = 0;  // value = digits * 10^exponent
    bool any = false, point = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            any = true;
            // Leading zeros are not kept, so digits holds only significant digits; each digit
            // after the point lowers the exponent, so "0.050" gives "50" and exponent -3.
            if (!(digits.empty() && c == '0')) digits += c;
            if (point) --exponent;
            // The cap bounds the work on long input. It counts significant digits on either side
            // of the point.
            if (digits.size() > 4096) return DISP_E_OVERFLOW;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any) return DISP_E_TYPEMISMATCH;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) negativeExponent = text[i++] == '-';
        long long value = 0;
        bool expDigits = false;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            expDigits = true;
            // Accumulation stops once the exponent reaches 100000, which keeps it far from
            // overflow; any exponent that large still overflows or rounds to zero.
            if (value < 100000) value = value * 10 + (text[i] - '0');
        }
        if (!expDigits) return DISP_E_TYPEMISMATCH;
        exponent += negativeExponent ? -value : value;
    }
    if (i != text.size()) return DISP_E_TYPEMISMATCH;
    // When every digit was zero, the result is plain zero with scale 0 and no sign, whatever
    // "-0.000" said.
    if (digits.empty()) {
        out = MakeDecimal(false, 0, 0);
        return S_OK;
    }
    // Whole numbers: append the zeros; fractions: round until the scale and the
    // magnitude fit.
    if (exponent > 0) {
        // Example: "12e28" has 2 + 28 = 30 digits, which is more than 2^96 can have, so it
        // overflows here before any zeros are appended.
        if (digits.size() + static_cast<std::size_t>(exponent) > 29) return DISP_E_OVERFLOW;
        digits.append(static_cast<std::size_t>(exponent), '0');
        exponent = 0;
    }
    bool sticky = false;
    // At most 29 digits stay below 10^29, which fits in 128 bits, so building m here cannot
    // overflow.
    auto fits = [&] {
        if (digits.size() > 29) return false;
        Magnitude m = 0;
        for (char c : digits) m = m * 10 + static_cast<unsigned>(c - '0');
        return m < kLimit;
    };
    // Fraction digits are rounded off until the scale is at most 28 and the magnitude fits, but
    // never past the point. For example, "1e-40" rounds down to zero at scale 28 and sets sticky
    // on the way.
    while (-exponent > kMaxDecimalScale || (!fits() && exponent < 0)) {
        DropLastDigit(digits, sticky);
        ++exponent;
    }
    if (!fits()) return DISP_E_OVERFLOW;
    Magnitude m = 0;
    for (char c : digits) m = m * 10 + static_cast<unsigned>(c - '0');
    out = MakeDecimal(negative, m, static_cast<BYTE>(-exponent));
    return S_OK;
}

std::string DecimalToText(const DECIMAL& value) {
    std::string digits = DigitsOf(MagnitudeOf(value));
    const std::size_t scale = value.scale;
    // Pads with zeros so that at least one digit comes before the point: magnitude 5 at scale 3
    // becomes "0005", splits into "0" and "005", and is written "0.005"; 1200 at scale 2 gives
    // "12".
    if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - scale);
    std::string fraction = digits.substr(digits.size() - scale);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    std::string text = whole;
    if (!fraction.empty()) text += "." + fraction;
    if (IsNegative(value) && text != "0") text.insert(0, "-");
    return text;
}

bool RoundDecimalToInteger(const DECIMAL& value, bool& negative, Magnitude& magnitude) {
    if (!Valid(value)) return false;
    Magnitude m = MagnitudeOf(value), divisor = 1;
    // With a scale of at most 28 the divisor is at most 10^28, and rest * 2, below 2·10^28, also
    // fits in 128 bits.
    for (int i = 0; i < value.scale; ++i) divisor *= 10;
    Magnitude whole = m / divisor, rest = m % divisor;
    // Half to even: 25 at scale 1 (2.5) gives 2, and 35 (3.5) gives 4.
    if (rest * 2 > divisor || (rest * 2 == divisor && whole % 2 == 1)) ++whole;
    negative = IsNegative(value) && whole != 0;
    magnitude = whole;
    return true;
}

}  // namespace corvane::ole

using corvane::ole::DecimalFromText;
using corvane::ole::DecimalToText;
using corvane::ole::Magnitude;
using corvane::ole::MakeDecimal;

HRESULT STDAPICALLTYPE VarDecFromStr(LPCOLESTR strIn, LCID, ULONG, DECIMAL* pdecOut) {
    if (!strIn || !pdecOut) return E_INVALIDARG;
    std::string text;
    for (const OLECHAR* p = strIn; *p; ++p) {
        if (*p > 0x7F) return DISP_E_TYPEMISMATCH;
        text += static_cast<char>(*p);
    }
    return DecimalFromText(text, *pdecOut);
}

HRESULT STDAPICALLTYPE VarBstrFromDec(const DECIMAL* pdecIn, LCID, ULONG, BSTR* pbstrOut) {
    if (!pdecIn || !pbstrOut) return E_INVALIDARG;
    if (pdecIn->scale > corvane::ole::kMaxDecimalScale) return E_INVALIDARG;
    std::string text = DecimalToText(*pdecIn);
    *pbstrOut = SysAllocStringFromUTF8(text.c_str(), static_cast<INT>(text.size()));
    return *pbstrOut ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDAPICALLTYPE VarDecFromI8(LONGLONG i64In, DECIMAL* pdecOut) {
    if (!pdecOut) return E_INVALIDARG;
    const bool negative = i64In < 0;
    // Negating after adding 1 keeps LLONG_MIN from overflowing: its magnitude 2^63 is built as
    // 2^63 - 1, then the 1 is added in 128 bits.
    const Magnitude m = negative ? static_cast<Magnitude>(-(i64In + 1)) + 1 : static_cast<Magnitude>(i64In);
    *pdecOut = MakeDecimal(negative, m, 0);
    return S_OK;
}

HRESULT STDAPICALLTYPE VarDecFromI4(LONG lIn, DECIMAL* pdecOut) { return VarDecFromI8(lIn, pdecOut); }

HRESULT STDAPICALLTYPE VarDecFromR8(double dblIn, DECIMAL* pdecOut) {
    if (!pdecOut) return E_INVALIDARG;
    if (!std::isfinite(dblIn)) return DISP_E_OVERFLOW;
    char text[64];
    // Fourteen digits after the point give 15 significant digits; 0.1 becomes
    // "1.00000000000000e-01", which is read as magnitude 100000000000000 at scale 15.
    auto result = std::to_chars(text, text + sizeof text, dblIn, std::chars_format::scientific, 14);
    return DecimalFromText(std::string_view(text, static_cast<std::size_t>(result.ptr - text)), *pdecOut);
}

HRESULT STDAPICALLTYPE VarR8FromDec(const DECIMAL* pdecIn, double* pdblOut) {
    if (!pdecIn || !pdblOut || pdecIn->scale > corvane::ole::kMaxDecimalScale) return E_INVALIDARG;
    std::string text = DecimalToText(*pdecIn);
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    *pdblOut = value;
    return S_OK;
}

HRESULT STDAPICALLTYPE VarI4FromDec(const DECIMAL* pdecIn, LONG* plOut) {
    if (!pdecIn || !plOut) return E_INVALIDARG;
    bool negative;
    Magnitude m;
    if (!corvane::ole::RoundDecimalToInteger(*pdecIn, negative, m)) return E_INVALIDARG;
    // The rounded value must fit LONG: up to 2147483648 in magnitude when negative and 2147483647
    // otherwise.
    if (negative ? m > static_cast<Magnitude>(2147483648u) : m > 2147483647u) return DISP_E_OVERFLOW;
    *plOut = negative ? static_cast<LONG>(-static_cast<long long>(m)) : static_cast<LONG>(m);
    return S_OK;
}

HRESULT STDAPICALLTYPE VarDecCmp(const DECIMAL* pdecLeft, const DECIMAL* pdecRight) {
    if (!pdecLeft || !pdecRight) return E_INVALIDARG;
    if (pdecLeft->scale > corvane::ole::kMaxDecimalScale || pdecRight->scale > corvane::ole::kMaxDecimalScale)
        return E_INVALIDARG;
    // Both as digits with 28 places after the point, then compared as texts.
    auto aligned = [](const DECIMAL& d) {
        // Each value is written as a whole number with 28 - scale zeros appended, making it a
        // count of 10^-28 units: 1.5 and 1.50 both become "15" followed by 27 zeros.
        std::string digits = corvane::ole::MagnitudeOf(d) == 0
                                 ? "0"
                                 : DecimalToText(MakeDecimal(false, corvane::ole::MagnitudeOf(d), 0));
        digits.append(static_cast<std::size_t>(corvane::ole::kMaxDecimalScale - d.scale), '0');
        return digits;
    };
    const bool leftNegative =
        corvane::ole::IsNegative(*pdecLeft) && corvane::ole::MagnitudeOf(*pdecLeft) != 0;
    const bool rightNegative =
        corvane::ole::IsNegative(*pdecRight) && corvane::ole::MagnitudeOf(*pdecRight) != 0;
    std::string a = aligned(*pdecLeft), b = aligned(*pdecRight);
    // A non-zero magnitude has no leading zero, so among such strings the longer is the larger,
    // and strings of equal length compare digit by digit.
    int magnitudeOrder = a.size() != b.size() ? (a.size() < b.size() ? -1 : 1) : a.compare(b);
    magnitudeOrder = magnitudeOrder < 0 ? -1 : (magnitudeOrder > 0 ? 1 : 0);
    if (a == std::string(a.size(), '0') && b == std::string(b.size(), '0')) return VARCMP_EQ;
    int order;
    // Differing signs decide the order alone; two negatives reverse the magnitude order.
    if (leftNegative != rightNegative)
        order = leftNegative ? -1 : 1;
    else
        order = leftNegative ? -magnitudeOrder : magnitudeOrder;
    return order < 0 ? VARCMP_LT : (order > 0 ? VARCMP_GT : VARCMP_EQ);
}
