/*
 * Pins the byte-string helpers by small examples: search, prefixes, fills, capitals and trimming,
 * with a run error for negative counts.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include "support/error_matchers.h"

namespace kelvanir {
namespace {

// Positions count from 1, and 0 means not found. An empty pattern is found at 1 only if the text
// has at least one byte.
TEST(TextTest, FindText) {
  struct Row {
    const char* name;
    std::string text, pattern;
    std::int64_t expected;
  } rows[] = {
      {"empty pattern", "ABC", "", 1},
      {"empty text", "", "A", 0},
      {"empty text, empty pattern", "", "", 0},
      {"first occurrence", "ABCBC", "BC", 2},
      {"none", "ABC", "abc", 0},
      {"longer pattern", "AB", "ABC", 0},
      {"NUL byte", std::string("A\0B", 3), std::string("\0", 1), 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(findText(row.text, row.pattern), row.expected);
  }
}

TEST(TextTest, Counts) {
  const auto at = Location::composeTitle;
  EXPECT_EQ(leftText("ABC", 0, at), "");
  EXPECT_EQ(leftText("ABC", 2, at), "AB");
  // A count beyond the text's length yields the whole text, without padding.
  EXPECT_EQ(leftText("ABC", 5, at), "ABC");
  EXPECT_EQ(blanks(0, at), "");
  EXPECT_EQ(blanks(3, at), "   ");
  EXPECT_EQ(repeatByte(2, '0', at), "00");
}

TEST(TextTest, NegativeCountsAreIllegal) {
  const auto at = Location::composeTitle;
  EXPECT_RUN_ERROR(leftText("ABC", -1, at), ErrorKind::illegalFunctionCall, at);
  EXPECT_RUN_ERROR(blanks(-1, at), ErrorKind::illegalFunctionCall, at);
  EXPECT_RUN_ERROR(repeatByte(-1, 'x', at), ErrorKind::illegalFunctionCall, at);
}

TEST(TextTest, CapitalsOnlyChangeAToZ) {
  EXPECT_EQ(capitals("az AZ 09 {}`@"), "AZ AZ 09 {}`@");
  // Bytes of 128 and above come back unchanged.
  EXPECT_EQ(capitals("\x84\xA0\xE4"), "\x84\xA0\xE4");
}

TEST(TextTest, TrimOnlyRemovesBlanks) {
  EXPECT_EQ(trimRight("A\t "), "A\t");
  // The explicit length keeps the leading NUL in the string; it is no blank, so nothing is
  // trimmed.
  EXPECT_EQ(trimLeft(std::string("\0A", 2)), std::string("\0A", 2));
  EXPECT_EQ(trimLeft("  A "), "A ");
  EXPECT_EQ(trimRight("   "), "");
  EXPECT_EQ(trimLeft("   "), "");
}

}  // namespace
}  // namespace kelvanir
