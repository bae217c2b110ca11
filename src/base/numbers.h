// Whole numbers: their decimal and hexadecimal digits, and truncating division.
#pragma once

#include <cstdint>

#include "base/text.h"

namespace kelvanir {

// Decimal digits without blank; "-" before the digits of a negative number.
Text decimalText(std::int64_t n);

// The hexadecimal digit of the low four bits of `value`, A to F in capitals: the digits of a
// location code and of a byte shown as "<1B>".
constexpr char hexDigit(unsigned value) { return "0123456789ABCDEF"[value & 0xF]; }

// a \ b: the quotient truncated toward zero; b is never 0.
std::int64_t wholeQuotient(std::int64_t a, std::int64_t b);

}  // namespace kelvanir
