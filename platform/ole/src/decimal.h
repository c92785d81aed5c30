// DECIMAL arithmetic of this layer: a 96-bit magnitude with a sign and a scale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "wtypes.h"
#include "winerror.h"

namespace corvane::ole {

// The largest scale a DECIMAL holds: 28 places after the point.
inline constexpr BYTE kMaxDecimalScale = 28;

using Magnitude = unsigned __int128;

inline Magnitude MagnitudeOf(const DECIMAL& d) {
    return (static_cast<Magnitude>(d.Hi32) << 64) | static_cast<Magnitude>(d.Lo64);
}
inline bool IsNegative(const DECIMAL& d) { return (d.sign & DECIMAL_NEG) != 0; }

// Builds a DECIMAL; the magnitude must be below 2^96 and scale at most 28.
DECIMAL MakeDecimal(bool negative, Magnitude magnitude, BYTE scale);

// Reads decimal text (see VarDecFromStr); S_OK, DISP_E_OVERFLOW or DISP_E_TYPEMISMATCH.
HRESULT DecimalFromText(std::string_view text, DECIMAL& out);
std::string DecimalToText(const DECIMAL& value);

// Rounds half to even to a whole number of at most 127 bits (sign apart);
// false for an invalid DECIMAL.
bool RoundDecimalToInteger(const DECIMAL& value, bool& negative, Magnitude& magnitude);

}  // namespace corvane::ole
