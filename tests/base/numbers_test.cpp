/*
 * Pins decimal text, including its leading minus, and integer quotients that drop the fraction.
 */
#include "base/numbers.h"

#include <gtest/gtest.h>

namespace kelvanir {
namespace {

TEST(NumbersTest, DecimalText) {
  EXPECT_EQ(decimalText(0), "0");
  EXPECT_EQ(decimalText(7), "7");
  EXPECT_EQ(decimalText(1234), "1234");
  EXPECT_EQ(decimalText(-12), "-12");
}

TEST(NumbersTest, WholeQuotientTruncatesTowardZero) {
  EXPECT_EQ(wholeQuotient(75, 2), 37);
  EXPECT_EQ(wholeQuotient(59, 30), 1);
  // Rounding down instead would give -2 here and -1 for -1 / 2.
  EXPECT_EQ(wholeQuotient(-3, 2), -1);
  EXPECT_EQ(wholeQuotient(-2, 2), -1);
  EXPECT_EQ(wholeQuotient(-1, 2), 0);
}

}  // namespace
}  // namespace kelvanir
