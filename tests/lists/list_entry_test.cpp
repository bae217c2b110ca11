/*
 * Checks the fixed columns that formatListEntry gives a line: 32 for the name, a blank, at least
 * four digits for the number, and seven for the alias mark or blanks.
 */
#include "lists/list_entry.h"

#include <gtest/gtest.h>

namespace kelvanir {
namespace {

TEST(ListEntryTest, Columns) {
  const std::string n32(32, 'a');
  const std::string n33 = n32 + "b";
  const std::string n40 = n33 + "cdefghi";
  // A line normally has 33 + 4 + 7 = 44 characters; a number of five digits makes it 45 instead of
  // being cut. The mark appears for an alias value of exactly 1, not for 2 or -1. CR, LF and byte
  // 26 each become one blank, so the columns stay in place.
  const struct {
    const char* name;
    std::string conference;
    std::int64_t number;
    std::int16_t alias;
    std::string expected;
  } rows[] = {
      {"empty name", "", 7, 0, std::string(33, ' ') + "0007" + "       "},
      {"alias", "Chatter", 7, 1, "Chatter" + std::string(26, ' ') + "0007<ALIAS>"},
      {"32 characters and one blank", n32, 1234, 0, n32 + " 1234       "},
      {"33 characters lose the 33rd", n33, 1, 1, n32 + " 0001<ALIAS>"},
      {"40 characters", n40, 20, 0, n32 + " 0020       "},
      {"five digits make the line longer", "X", 12345, 1,
       "X" + std::string(32, ' ') + "12345<ALIAS>"},
      {"AliasFlag 2", "X", 1, 2, "X" + std::string(32, ' ') + "0001       "},
      {"AliasFlag -1", "X", 1, -1, "X" + std::string(32, ' ') + "0001       "},
      {"CR, byte 26 and LF become blanks", "a\rb\x1A\nc\n", 4, 0,
       "a b  c " + std::string(26, ' ') + "0004       "},
      {"a LF cut off with the 33rd character", n32 + "\n", 5, 0, n32 + " 0005       "},
      {"a CR cut off with the 33rd character", n32 + "\r", 5, 0, n32 + " 0005       "},
      {"blanks and bytes kept", " a\xC4 ", 3, 0, " a\xC4 " + std::string(29, ' ') + "0003       "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(formatListEntry(row.conference, row.number, row.alias), row.expected);
  }
}

}  // namespace
}  // namespace kelvanir
