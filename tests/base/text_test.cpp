#include "base/text.h"

#include <gtest/gtest.h>

#include "base/numbers.h"
#include "support/error_matchers.h"

namespace kelvanir {
namespace {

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

// The search compares many places at once; every place of texts up to 64 bytes, with the
// pattern and near misses of it (first byte only, last byte only, a middle byte wrong, cut off
// by the end) around it, must give the first occurrence, as a byte-by-byte search does.
TEST(TextTest, FindTextAtEveryPlace) {
  const auto plainSearch = [](std::string_view text, std::string_view pattern) -> std::int64_t {
    if (text.empty()) return 0;
    for (std::size_t at = 0; at + pattern.size() <= text.size(); ++at) {
      if (text.substr(at, pattern.size()) == pattern) return static_cast<std::int64_t>(at) + 1;
    }
    return 0;
  };
  for (const std::string pattern : {"lo", "logged on", "USER 0050000",
                                    "\xFF"
                                    "ab"
                                    "\xFF"}) {
    std::string missFirst = pattern, missLast = pattern, missMiddle = pattern;
    missFirst.front() ^= 1;
    missLast.back() ^= 1;
    missMiddle[pattern.size() / 2] ^= 1;
    const std::string fillers[] = {pattern,           missFirst,
                                   missLast,          missMiddle,
                                   pattern.substr(1), pattern.substr(0, pattern.size() - 1)};
    for (std::size_t length = 0; length <= 64; ++length) {
      for (std::size_t place = 0; place <= length; ++place) {
        for (const std::string& filler : fillers) {
          std::string text(length, '.');
          text.replace(place, std::min(filler.size(), length - place), filler);
          SCOPED_TRACE(pattern + " in " + text);
          EXPECT_EQ(findText(text, pattern), plainSearch(text, pattern));
          // A near miss in front of a true occurrence at the end.
          if (length >= pattern.size()) {
            text.replace(length - pattern.size(), pattern.size(), pattern);
            EXPECT_EQ(findText(text, pattern), plainSearch(text, pattern));
          }
        }
      }
    }
  }
}

TEST(TextTest, CountsAndPositions) {
  EXPECT_EQ(leftText("ABC", 0), "");
  EXPECT_EQ(leftText("ABC", 2), "AB");
  EXPECT_EQ(leftText("ABC", 5), "ABC");
  EXPECT_EQ(rightText("ABC", 2), "BC");
  EXPECT_EQ(rightText("ABC", 9), "ABC");
  EXPECT_EQ(midText("ABC", 2, 5), "BC");
  EXPECT_EQ(midText("ABC", 4, 1), "");
  EXPECT_EQ(midText("ABC", 3, 0), "");
  EXPECT_EQ(blanks(0), "");
  EXPECT_EQ(blanks(3), "   ");
  EXPECT_EQ(repeatByte(2, '0'), "00");
}

TEST(TextTest, NegativeCountsAndStartsAreIllegal) {
  const auto at = Location::composeTitle;
  EXPECT_RUN_ERROR(leftText("ABC", -1, at), ErrorKind::illegalFunctionCall, at);
  EXPECT_RUN_ERROR(rightText("ABC", -1, at), ErrorKind::illegalFunctionCall, at);
  EXPECT_RUN_ERROR(midText("ABC", 0, 1, at), ErrorKind::illegalFunctionCall, at);
  EXPECT_RUN_ERROR(midText("ABC", 1, -1, at), ErrorKind::illegalFunctionCall, at);
  EXPECT_RUN_ERROR(blanks(-1, at), ErrorKind::illegalFunctionCall, at);
  EXPECT_RUN_ERROR(repeatByte(-1, 'x', at), ErrorKind::illegalFunctionCall, at);
}

TEST(TextTest, CapitalsOnlyChangeAToZ) {
  EXPECT_EQ(capitals("az AZ 09 {}`@"), "AZ AZ 09 {}`@");
  EXPECT_EQ(capitals("\x84\xA0\xE4"), "\x84\xA0\xE4");
}

TEST(TextTest, TrimOnlyRemovesBlanks) {
  EXPECT_EQ(trimRight("A\t "), "A\t");
  EXPECT_EQ(trimLeft(std::string("\0A", 2)), std::string("\0A", 2));
  EXPECT_EQ(trimLeft("  A "), "A ");
  EXPECT_EQ(trimRight("   "), "");
  EXPECT_EQ(trimLeft("   "), "");
}

TEST(TextTest, Int16IsLittleEndianAndSigned) {
  const std::uint8_t bytes[] = {0xFF, 0xFF, 0x01, 0x02, 0x00, 0x80};
  EXPECT_EQ(readInt16At(bytes, 0), -1);
  EXPECT_EQ(readInt16At(bytes, 2), 513);
  EXPECT_EQ(readInt16At(bytes, 4), -32768);
}

TEST(NumbersTest, DecimalText) {
  EXPECT_EQ(decimalText(0), "0");
  EXPECT_EQ(decimalText(7), "7");
  EXPECT_EQ(decimalText(1234), "1234");
  EXPECT_EQ(decimalText(-12), "-12");
}

TEST(NumbersTest, WholeQuotientTruncatesTowardZero) {
  EXPECT_EQ(wholeQuotient(75, 2), 37);
  EXPECT_EQ(wholeQuotient(59, 30), 1);
  EXPECT_EQ(wholeQuotient(-3, 2), -1);
  EXPECT_EQ(wholeQuotient(-2, 2), -1);
  EXPECT_EQ(wholeQuotient(-1, 2), 0);
}

}  // namespace
}  // namespace kelvanir
