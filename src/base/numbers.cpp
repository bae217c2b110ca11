// Number conventions shared by every part of the program.
#include "base/numbers.h"

namespace kelvanir {

Text decimalText(std::int64_t n) { return std::to_string(n); }

std::int64_t wholeQuotient(std::int64_t a, std::int64_t b) { return a / b; }

}  // namespace kelvanir
