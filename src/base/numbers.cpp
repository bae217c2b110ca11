// Number conventions shared by every part of the program.
#include "base/numbers.h"

#include <cmath>

namespace kelvanir {

Text decimalText(std::int64_t n) { return std::to_string(n); }

std::int64_t roundToWhole(double x) {
  const double floor = std::floor(x);
  const double fraction = x - floor;
  auto whole = static_cast<std::int64_t>(floor);
  if (fraction > 0.5 || (fraction == 0.5 && whole % 2 != 0)) ++whole;
  return whole;
}

std::int64_t wholeQuotient(std::int64_t a, std::int64_t b) { return a / b; }

}  // namespace kelvanir
