/*
 * Checks the sort order of sortLines directly, then runs the SORT, RENAME and DEL commands of
 * BuiltinInterpreter on real files in a temporary directory. A command goes in as one line of
 * text, and its outcome shows in two places: the files it leaves, and the messages it passes to
 * the callback given at construction. Commands that succeed are expected to add no message, so a
 * test can run several and compare the collected messages once at the end.
 */
#include "lists/builtin_interpreter.h"

#include <gtest/gtest.h>

#include "io/system_platform.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace kelvanir {
namespace {

using testing::crlfLines;
using testing::fileExists;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// The order of the members matters: the interpreter is built from *fs and its callback appends to
// messages, so it is declared last, built last and destroyed first. The callback holds this, so a
// copied or moved fixture would still report to the old one.
struct InterpreterFixture {
  TempDir dir;
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  std::vector<std::string> messages;
  BuiltinInterpreter interpreter{*fs, [this](std::string_view m) { messages.emplace_back(m); }};
};

TEST(SortOrderTest, CaseInsensitiveBytewiseAndStable) {
  // Where char is signed, "\x81" is negative, and comparing plain chars would put it first instead
  // of last.
  std::vector<std::string_view> lines = {"b", "B2", "a",  "A",   "\x81", "[",
                                         "Z", "_",  "ab", "a b", "",     "b"};
  sortLines(lines);
  // a to z compare as A to Z (65 to 90), so '[' (91) and '_' (95) follow every letter and
  // byte 129 comes last; a prefix comes first; "a"/"A" and the two "b" keep their order.
  EXPECT_EQ(lines, (std::vector<std::string_view>{"", "a", "A", "a b", "ab", "b", "b", "B2", "Z",
                                                  "[", "_", "\x81"}));
}

// More lines than a sort's small-range pass takes: 64 spellings of one name, equal apart from
// case, among 64 lines "b" and "B" that sort before them; each group keeps the order it came in.
TEST(SortOrderTest, ManyLinesEqualApartFromCaseKeepTheirOrder) {
  std::vector<Text> lines;
  std::vector<Text> names;
  std::vector<Text> bees;
  for (int i = 0; i < 64; ++i) {
    Text name = "chatter";
    // Each of the six low bits of i turns one letter into a capital: i = 5 (binary 101) gives
    // "ChAtter". All 64 spellings differ, so two that change places show up in the comparison.
    for (int bit = 0; bit < 6; ++bit) {
      if ((i >> bit) & 1) name[bit] = static_cast<char>(name[bit] - 'a' + 'A');
    }
    names.push_back(name);
    bees.push_back(i % 3 == 0 ? "B" : "b");
    lines.push_back(names.back());
    lines.push_back(bees.back());
  }
  std::vector<std::string_view> expected(bees.begin(), bees.end());
  expected.insert(expected.end(), names.begin(), names.end());
  // The views point into lines, which must not grow or change from here on.
  std::vector<std::string_view> views(lines.begin(), lines.end());
  sortLines(views);
  EXPECT_EQ(views, expected);
}

TEST(BuiltinInterpreterTest, SortsAFileByTheTextLineRule) {
  InterpreterFixture f;
  // The lone CR ends a line, so this is four lines. "Apple" and "apple" compare equal and stay in
  // input order, and "banana" gains the line end it lacked.
  writeFile("1.BAK", "pear\r\nApple\r\napple\rbanana");
  f.interpreter.run("SORT <1.BAK >1.DAT");
  EXPECT_EQ(readFile("1.DAT"), crlfLines({"Apple", "apple", "banana", "pear"}));
  EXPECT_TRUE(f.messages.empty());
}

TEST(BuiltinInterpreterTest, TheThreeCommandsOfTheSortPhase) {
  InterpreterFixture f;
  writeFile("12.DAT", crlfLines({"b", "a"}));
  f.interpreter.run("RENAME 12.DAT 12.BAK");
  EXPECT_FALSE(fileExists("12.DAT"));
  f.interpreter.run("SORT <12.BAK >12.DAT");
  f.interpreter.run("DEL 12.BAK");
  EXPECT_EQ(readFile("12.DAT"), crlfLines({"a", "b"}));
  EXPECT_FALSE(fileExists("12.BAK"));
  EXPECT_TRUE(f.messages.empty());
}

TEST(BuiltinInterpreterTest, EmptyListStaysEmpty) {
  InterpreterFixture f;
  writeFile("1.BAK", "");
  f.interpreter.run("SORT <1.BAK >1.DAT");
  // No lines in means no bytes out, not one empty line.
  EXPECT_EQ(readFile("1.DAT"), "");
}

TEST(BuiltinInterpreterTest, FailingCommandsPrintAMessageAndChangeNothing) {
  InterpreterFixture f;
  writeFile("1.DAT", "one");
  writeFile("1.BAK", "backup");
  f.interpreter.run("RENAME 1.DAT 1.BAK");  // the target exists
  f.interpreter.run("RENAME 2.DAT 2.BAK");  // the source is missing
  f.interpreter.run("SORT <3.BAK >3.DAT");  // the input is missing
  f.interpreter.run("DEL 4.BAK");
  f.interpreter.run("COPY 1.DAT 5.DAT");
  // Without < and > this is no SORT the interpreter knows, so the answer is the one COPY gets.
  f.interpreter.run("SORT 1.DAT");
  EXPECT_EQ(f.messages,
            (std::vector<std::string>{"Duplicate file name or file not found",
                                      "Duplicate file name or file not found", "File not found",
                                      "File not found", "Bad command or file name",
                                      "Bad command or file name"}));
  EXPECT_EQ(readFile("1.DAT"), "one");
  EXPECT_EQ(readFile("1.BAK"), "backup");
  // The missing input stops SORT before it leaves an output behind.
  EXPECT_FALSE(fileExists("3.DAT"));
}

TEST(BuiltinInterpreterTest, AFullDiskWhileSortingIsAMessage) {
  TempDir dir;
  auto real = makeSystemFileSystem();
  testing::FailingFileSystem fs(*real);
  // Only writes to 1.DAT fail, so the input is read normally and the failure comes from the output
  // side.
  fs.failWrite["1.DAT"] = ErrorKind::diskFull;
  std::vector<std::string> messages;
  BuiltinInterpreter interpreter(fs, [&](std::string_view m) { messages.emplace_back(m); });
  writeFile("1.BAK", crlfLines({"b", "a"}));
  interpreter.run("SORT <1.BAK >1.DAT");
  EXPECT_EQ(messages, (std::vector<std::string>{"SORT: Disk full"}));
  EXPECT_EQ(readFile("1.BAK"), crlfLines({"b", "a"}));
}

}  // namespace
}  // namespace kelvanir
