/*
 * Converts between ledger column texts and the values the bridge works with. It renders ids as
 * digits, trims blanks, quotes literals, reads the number a stored text begins with, and formats
 * the tax card's number and type code for storage. Every function is pure and shares no state.
 * NumberReader serves only LeadingNumber: it hides skipped whitespace from the parse and lets it
 * step back when an E turns out to have no exponent digits.
 */
#include "LedgerText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace bridge {

std::u16string IdText(std::int32_t sbvid) {
    // Widened first, so that the most negative id keeps its digits.
    std::int64_t value = sbvid;
    std::u16string digits;
    const bool negative = value < 0;
    if (negative) value = -value;
    // The do-while emits one digit even for 0, so id 0 gives "0"; for -2147483648 the widened
    // value 2147483648 negates without overflow.
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value != 0);
    if (negative) digits.insert(digits.begin(), u'-');
    return digits;
}

// The result views the caller's text, so that text must outlive it; an empty or all-blank text
// gives an empty view.
std::u16string_view TrimBlanks(std::u16string_view text) {
    const auto first = text.find_first_not_of(u' ');
    if (first == std::u16string_view::npos) return {};
    const auto last = text.find_last_not_of(u' ');
    return text.substr(first, last - first + 1);
}

// Example: O'Brien becomes 'O''Brien'.
std::optional<std::u16string> QuotedLiteral(std::u16string_view value) {
    if (value.find(u'\0') != std::u16string_view::npos) return std::nullopt;
    std::u16string literal;
    literal.reserve(value.size() + 2);
    literal += u'\'';
    for (char16_t c : value) {
        if (c == u'\'') literal += u'\'';
        literal += c;
    }
    literal += u'\'';
    return literal;
}

namespace {

bool IsSkipped(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Walks a text, passing over the characters that a number may be interrupted by.
class NumberReader {
public:
    explicit NumberReader(std::u16string_view text) : text_(text) {}

    // Skips blanks, tabs and line feeds before every look, so "1 2" reads as 12; past the end it
    // answers NUL, which no branch takes, so every loop stops there.
    char16_t Peek() {
        while (pos_ < text_.size() && IsSkipped(text_[pos_])) ++pos_;
        return pos_ < text_.size() ? text_[pos_] : u'\0';
    }
    void Take() { ++pos_; }
    std::size_t Position() const { return pos_; }
    void Rewind(std::size_t pos) { pos_ = pos; }

private:
    std::u16string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

// The sign is kept apart from the string handed to from_chars and applied at the end; that string
// holds only ASCII digits, the point and any exponent.
std::optional<double> LeadingNumber(std::u16string_view text) {
    NumberReader reader(text);
    std::string number;  // the ASCII form of what was taken, for from_chars
    bool negative = false;
    if (reader.Peek() == u'+' || reader.Peek() == u'-') {
        negative = reader.Peek() == u'-';
        reader.Take();
    }

    // Mantissa. The decimal magnitude of its first significant digit is kept,
    // so that a result out of range can be told as overflow or underflow.
    bool anyDigit = false, seenPoint = false, seenSignificant = false;
    long long leadMagnitude = 0, integerDigits = 0, fractionDigits = 0;
    for (;;) {
        const char16_t c = reader.Peek();
        if (IsDigit(c)) {
            anyDigit = true;
            if (!seenSignificant && c != u'0') {
                seenSignificant = true;
                // Example "123.4": the 1 comes with no digits before it, giving 0; after the loop
                // 3 - 1 is added, giving 2, as 1.234e2.
                leadMagnitude = seenPoint ? -(fractionDigits + 1) : -integerDigits;
            }
            (seenPoint ? fractionDigits : integerDigits) += 1;
            number += static_cast<char>(c);
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
            number += '.';
        } else {
            break;
        }
        reader.Take();
    }
    // A text with no digits, such as "abc", or with only zeros, such as "0.000e5", reads as 0
    // without looking at any exponent.
    if (!anyDigit || !seenSignificant) return 0.0;
    leadMagnitude += integerDigits - 1;  // relative to the decimal point

    // Exponent: taken only when at least one digit follows the E.
    long long exponent = 0;
    if (reader.Peek() == u'E' || reader.Peek() == u'e') {
        // The mark lets "12E" or "12e+" read as 12, with the E left unread.
        const std::size_t mark = reader.Position();
        reader.Take();
        bool negativeExponent = false;
        if (reader.Peek() == u'+' || reader.Peek() == u'-') {
            negativeExponent = reader.Peek() == u'-';
            reader.Take();
        }
        if (IsDigit(reader.Peek())) {
            while (IsDigit(reader.Peek())) {
                // Clamped far beyond any double's range; the digits still count.
                if (exponent < 1'000'000) exponent = exponent * 10 + (reader.Peek() - u'0');
                reader.Take();
            }
            if (negativeExponent) exponent = -exponent;
            number += 'e';
            number += std::to_string(exponent);
        } else {
            reader.Rewind(mark);
        }
    }

    double value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Example "1e400": 0 + 400 > 0 gives no value; "1e-400" gives 0.
        if (leadMagnitude + exponent > 0) return std::nullopt;  // too large
        return 0.0;                                             // too small to tell from 0
    }
    if (ec != std::errc() || end != number.data() + number.size()) return 0.0;
    return negative ? -value : value;
}

std::optional<std::u16string> LedgerInvoiceNumber(double number) {
    constexpr double kLargest = 99'999'999;
    // NaN fails both comparisons and is refused; 12.5 fails the trunc test.
    if (!(number >= 0 && number <= kLargest) || std::trunc(number) != number) return std::nullopt;
    auto whole = static_cast<std::uint32_t>(number);
    std::u16string text(8, u'0');
    // Digits are filled from the right and the loop stops at zero, so 1234 gives "00001234" and 0
    // gives "00000000".
    for (auto it = text.rbegin(); whole != 0; ++it, whole /= 10)
        *it = static_cast<char16_t>(u'0' + whole % 10);
    return text;
}

std::u16string_view LedgerTypeCode(std::u16string_view typeCode) {
    constexpr int kKept = 10;
    std::size_t end = 0;
    // Counts characters, not code units: ten surrogate pairs keep twenty units. A lone surrogate
    // counts as one character.
    for (int kept = 0; kept < kKept && end < typeCode.size(); ++kept) {
        const bool pair = typeCode[end] >= 0xD800 && typeCode[end] <= 0xDBFF && end + 1 < typeCode.size() &&
                          typeCode[end + 1] >= 0xDC00 && typeCode[end + 1] <= 0xDFFF;
        end += pair ? 2 : 1;
    }
    return typeCode.substr(0, end);
}

}  // namespace bridge
