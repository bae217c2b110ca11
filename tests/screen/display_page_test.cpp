/*
 * Checks the building blocks of the display pages by calling them directly, without any files.
 * List lines are cut into columns, entry counts become a page total, and titles and rules become
 * screen lines. The last two also have length limits, tested on both sides, and going over one
 * ends in a run error that carries its location.
 */
#include "screen/display_page.h"

#include <gtest/gtest.h>

#include "screen/display_screen.h"
#include "support/error_matchers.h"

namespace kelvanir {
namespace {

// The name is the first 33 bytes, the number the next 4 and the alias mark the last 7, counted
// from the end. In a line under 44 bytes the columns therefore overlap, as "Short" does, while in
// the 45-byte line the fifth digit falls into no column.
TEST(DisplayPageTest, CuttingLinesByPositionAlone) {
  const struct {
    const char* name;
    std::string line;
    DisplayEntry expected;
  } rows[] = {
      {"as written",
       "Chatter" + std::string(26, ' ') + "0007<ALIAS>",
       {"Chatter" + std::string(26, ' '), "0007", "<ALIAS>"}},
      {"five digits",
       "X" + std::string(32, ' ') + "12345       ",
       {"X" + std::string(32, ' '), "1234", "       "}},
      {"short line", "Short", {"Short", "", "Short"}},
      {"35 bytes", std::string(33, 'n') + "12", {std::string(33, 'n'), "12", "nnnnn12"}},
      {"empty", "", {"", "", ""}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const DisplayEntry entry = cutListLine(row.line);
    EXPECT_EQ(entry.nameColumn, row.expected.nameColumn);
    EXPECT_EQ(entry.numberColumn, row.expected.numberColumn);
    EXPECT_EQ(entry.aliasColumn, row.expected.aliasColumn);
  }
}

// Each list is rounded up to pages of 30 by itself, and an empty list still takes one page. So
// {31, 5} gives 2 + 1, and {301, 0, 0} gives 11 + 1 + 1.
TEST(DisplayPageTest, PageTotal) {
  EXPECT_EQ(countDisplayPages({}), 0);
  EXPECT_EQ(countDisplayPages({0}), 1);
  EXPECT_EQ(countDisplayPages({29}), 1);
  EXPECT_EQ(countDisplayPages({30}), 1);
  EXPECT_EQ(countDisplayPages({31}), 2);
  EXPECT_EQ(countDisplayPages({60}), 2);
  EXPECT_EQ(countDisplayPages({61}), 3);
  EXPECT_EQ(countDisplayPages({31, 5}), 3);
  EXPECT_EQ(countDisplayPages({301, 0, 0}), 13);
}

// The padding is (80 - length) / 2 without its fraction, and the title code does not count: 9
// characters give 35 spaces. At 81 the half is cut to 0, but 82 would need -1 and fails.
TEST(DisplayPageTest, TitleCentring) {
  Settings settings;
  settings.titleCode = "[t]";
  EXPECT_EQ(titleLine(settings, 1, "Echo Net"), "[t]" + std::string(36, ' ') + "Echo Net");
  EXPECT_EQ(titleLine(settings, 1, std::string(9, 'x')),
            "[t]" + std::string(35, ' ') + std::string(9, 'x'));
  EXPECT_EQ(titleLine(settings, 1, std::string(80, 'x')), "[t]" + std::string(80, 'x'));
  EXPECT_EQ(titleLine(settings, 1, std::string(81, 'x')), "[t]" + std::string(81, 'x'));
  EXPECT_RUN_ERROR(titleLine(settings, 1, std::string(82, 'x')), ErrorKind::illegalFunctionCall,
                   Location::composeTitle);
  EXPECT_RUN_ERROR(titleLine(settings, 1, std::string(200, 'x')), ErrorKind::illegalFunctionCall,
                   Location::composeTitle);
  // The cause names the Title's line: Key k is line 14 + 2k, Title k the line after it.
  EXPECT_RUN_ERROR_CAUSE(
      titleLine(settings, 3, std::string(82, 'x')), ErrorKind::illegalFunctionCall,
      Location::composeTitle,
      "KELVAN.CFG line 21: Title 3 has 82 characters, at most 81 can be centred");
  EXPECT_RUN_ERROR_CAUSE(
      titleLine(settings, 20, std::string(200, 'x')), ErrorKind::illegalFunctionCall,
      Location::composeTitle,
      "KELVAN.CFG line 55: Title 20 has 200 characters, at most 81 can be centred");
}

TEST(DisplayPageTest, LinesLongerThanATextCanHold) {
  Settings settings;
  // The rule adds 79 characters to its code, so this makes 32779, over the 32767 a text can hold.
  settings.ruleCode = std::string(32700, 'r');
  EXPECT_RUN_ERROR(ruleLine(settings), ErrorKind::illegalFunctionCall, Location::composeScreenLine);
  settings.ruleCode = std::string(32767 - 79, 'r');
  EXPECT_EQ(ruleLine(settings).size(), 32767u);
}

}  // namespace
}  // namespace kelvanir
