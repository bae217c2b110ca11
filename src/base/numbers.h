// Whole numbers: their decimal text and truncating division.
#pragma once

#include <cstdint>

#include "base/text.h"

namespace kelvanir {

// Decimal digits without blank; "-" before the digits of a negative number.
Text decimalText(std::int64_t n);

// a \ b: the quotient truncated toward zero; b is never 0.
std::int64_t wholeQuotient(std::int64_t a, std::int64_t b);

}  // namespace kelvanir
