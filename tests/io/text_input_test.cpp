#include "io/text_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "io/system_platform.h"
#include "support/error_matchers.h"
#include "support/temp_dir.h"

namespace kelvanir {
namespace {

using testing::TempDir;
using testing::writeFile;

// Reads every line of `bytes` until the end test is true, with a given read block size.
std::vector<std::string> readAllLines(std::string_view bytes, std::size_t blockSize) {
  // Locals are destroyed in reverse order, so the input that owns the open file goes before the
  // directory that holds it.
  TempDir dir;
  writeFile("IN.TXT", bytes);
  auto fs = makeSystemFileSystem();
  auto opened = fs->open("IN.TXT", OpenWay::textInput);
  TextInput input(std::move(opened.value), "IN.TXT", Location::readConfiguration, blockSize);
  std::vector<std::string> lines;
  while (!input.atEndOfText()) lines.push_back(input.readTextLine());
  // One read past the end must fail, so any test that uses this helper checks the end error as
  // well. The expectation is not fatal, and the lines are still returned.
  EXPECT_RUN_ERROR(input.readTextLine(), ErrorKind::inputPastEndOfFile,
                   Location::readConfiguration);
  return lines;
}

using Lines = std::vector<std::string>;

// With a CR in the data, a CR ends a line and takes a directly following LF with it. In "A\r\r\nB"
// the first CR ends "A", the second ends an empty line together with the LF, and "B" runs to the
// end of the file. In "A\r\n\rB" the LF is already used up, so the next CR ends an empty line
// instead of joining that LF as an LF CR pair.
TEST(TextInputTest, TextLineRule) {
  const struct {
    const char* name;
    // A std::string, because rows with NUL bytes must give their length; a plain literal would
    // stop at the first NUL. Where a B or C follows byte 26 the literal is split, since both are
    // hex digits and would be read as part of the escape.
    std::string bytes;
    Lines expected;
  } rows[] = {
      {"CR LF lines", "A\r\nB\r\n", {"A", "B"}},
      {"last line without line end", "A\r\nB", {"A", "B"}},
      {"empty file", "", {}},
      {"CR CR LF gives an empty line", "A\r\r\nB", {"A", "", "B"}},
      {"lone CR", "A\rB", {"A", "B"}},
      {"an LF stays in a line of a file with a CR", "A\nB\r\n", {"A\nB"}},
      {"LF CR stays in the line", "A\n\rB\r\n", {"A\n\rB"}},
      {"NUL between LF and CR", std::string("A\n\0\rB", 5), {"A\n", "B"}},
      {"NUL bytes vanish", std::string("A\0B\r\n", 5), {"AB"}},
      {"byte 26 ends the data",
       "A\r\n\x1A"
       "B\r\n",
       {"A"}},
      {"byte 26 inside a line",
       "AB\x1A"
       "C",
       {"AB"}},
      {"byte 26 right after a CR", "A\r\x1A\n", {"A"}},
      {"empty lines", "\r\n\r\n", {"", ""}},
      {"a line of NULs only", std::string("\0\0", 2), {""}},
      {"CR LF CR after a consumed LF", "A\r\n\rB", {"A", "", "B"}},
      {"LF at the start of a line", "\nA\r\n", {"\nA"}},
      {"CR LF LF", "A\r\n\nB\r\n", {"A", "\nB"}},
      {"bytes 128 to 255 pass", "\xCD\xB3\xFE\r\n", {"\xCD\xB3\xFE"}},
      {"lone CR at the very end", "A\nB\r", {"A\nB"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(readAllLines(row.bytes, kDefaultReadBlock), row.expected);
  }
}

// A file without a CR in its data has LF line ends.
TEST(TextInputTest, LfLineEnds) {
  // Without a CR an LF ends a line, and a CR behind byte 26 does not change that. NUL bytes after
  // the last LF still make a line, which comes out empty: the third "" is missing from a file that
  // stops at the LF.
  const struct {
    const char* name;
    std::string bytes;
    Lines expected;
  } rows[] = {
      {"LF lines", "A\nB\n", {"A", "B"}},
      {"last line without line end", "A\nB", {"A", "B"}},
      {"empty lines", "\n\nA\n", {"", "", "A"}},
      {"NUL bytes vanish", std::string("A\0\nB\0\0\n\0", 9), {"A", "B", ""}},
      {"a CR after byte 26 is no data", "A\nB\n\x1A\r\n", {"A", "B"}},
      {"byte 26 inside a line", "A\nB\x1A\rC\n", {"A", "B"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Blocks of one and two bytes force a refill inside nearly every line, so state kept between
    // blocks is tested along with the rules.
    for (const std::size_t block : {std::size_t{1}, std::size_t{2}, kDefaultReadBlock}) {
      SCOPED_TRACE(block);
      EXPECT_EQ(readAllLines(row.bytes, block), row.expected);
    }
  }
}

// The choice is reported for the configuration check; a CR decides it even after blocks of
// LF lines, and it is known before any line is read.
TEST(TextInputTest, ReportsTheLineEnds) {
  const struct {
    std::string bytes;
    LineEnds expected;
    // Null for a file without lines; the end test is checked instead of a read.
    const char* firstLine;
  } rows[] = {
      {"", LineEnds::lf, nullptr},
      {"A\nB\n", LineEnds::lf, "A"},
      {"A\nB\n\x1A\r\n", LineEnds::lf, "A"},
      {"A\r\nB\r\n", LineEnds::crLf, "A"},
      {"A\n" + std::string(300, 'x') + "\r", LineEnds::crLf, "A\n"},
      {"\r", LineEnds::crLf, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.bytes);
    TempDir dir;
    writeFile("IN.TXT", row.bytes);
    auto fs = makeSystemFileSystem();
    auto opened = fs->open("IN.TXT", OpenWay::textInput);
    // With blocks of 64 bytes the CR of the long row, at offset 302, lies in the fifth block. A
    // choice made from the first block would be LF and would give "A" as the first line instead of
    // one that begins "A\n".
    TextInput input(std::move(opened.value), "IN.TXT", Location::readConfiguration, 64);
    EXPECT_EQ(input.lineEnds(), row.expected);
    if (row.firstLine != nullptr) {
      // Two bytes are enough to tell the cases apart and spare the table the 302-byte line; substr
      // returns a shorter line whole.
      EXPECT_EQ(input.readTextLine().substr(0, 2), row.firstLine);
    } else {
      EXPECT_TRUE(input.atEndOfText());
    }
  }
}

TEST(TextInputTest, ReadBufferBoundariesChangeNothing) {
  // Puts the delicate sequences next to each other: CR LF, LF CR inside a line, a CR followed by a
  // NUL, CR CR LF, and byte 26 with data behind it.
  const std::string bytes = std::string("AB\r\nC\n\rD\r") + std::string("\0E\r\r\nF\x1AG", 9);
  const Lines expected = readAllLines(bytes, kDefaultReadBlock);
  // Fixes the reference result by hand first. Without this the loop would show only that the block
  // sizes agree with each other, not that they are right.
  ASSERT_EQ(expected, (Lines{"AB", "C\n\rD", "E", "", "F"}));
  // A block of n bytes puts the first boundary after byte n, so each position in the data is split
  // once. The last size holds the whole file with a byte to spare.
  for (std::size_t block = 1; block <= bytes.size() + 1; ++block) {
    SCOPED_TRACE(block);
    EXPECT_EQ(readAllLines(bytes, block), expected);
  }
}

// Lines are searched many bytes at a time for the bytes that matter; each of them, and bytes
// that look alike (other controls, bytes above 127), at every place of a long line.
TEST(TextInputTest, EachByteAtEachPlaceOfALine) {
  constexpr std::size_t kLength = 40;
  for (std::size_t at = 0; at < kLength; ++at) {
    SCOPED_TRACE(at);
    // The tested byte moves from offset 1 to offset 40 and has at least one x before it and one y
    // after it, so both halves of a split line are never empty.
    const std::string before(at + 1, 'x');
    const std::string after(kLength - at, 'y');
    const auto lines = [&](char byte) {
      // The CR LF at the end makes this a file with a CR, which is why an LF placed in the middle
      // stays in the line. After byte 26 that CR is no longer data, and the single line ends with
      // the data.
      return readAllLines(before + byte + after + "\r\n", kDefaultReadBlock);
    };
    EXPECT_EQ(lines('\0'), (Lines{before + after}));
    EXPECT_EQ(lines('\r'), (Lines{before, after}));
    EXPECT_EQ(lines('\x1A'), (Lines{before}));
    EXPECT_EQ(lines('\n'), (Lines{before + '\n' + after}));
    for (const char same : {'\t', '\x1B', '\x1F', ' ', '\x80', '\xFF'}) {
      EXPECT_EQ(lines(same), (Lines{before + same + after}));
    }
  }
}

TEST(TextInputTest, LongLines) {
  // Around the block size of 256: at length 255 the CR is the last byte of the first block and its
  // LF the first of the second, at 256 the CR opens the second block. The longest length is the
  // greatest a line may have. The "y" shows that no LF is left over for the next line.
  for (const std::size_t length : {255u, 256u, 1000u, 4464u, 32767u}) {
    SCOPED_TRACE(length);
    const std::string line(length, 'x');
    EXPECT_EQ(readAllLines(line + "\r\n" + "y", 256), (Lines{line, "y"}));
  }
}

TEST(TextInputTest, LineBeyondTheTextLimitIsOutOfStringSpace) {
  TempDir dir;
  // One byte more than a line may hold, and no line end, so the limit itself must stop the read.
  writeFile("IN.TXT", std::string(32768, 'x'));
  auto fs = makeSystemFileSystem();
  // The first location is for a failure to open, the second for failures while reading; the error
  // below must carry the second.
  TextInput input = openTextInput(*fs, "IN.TXT", Location::openCallerLog, Location::readCallerLog);
  EXPECT_RUN_ERROR(input.readTextLine(), ErrorKind::outOfStringSpace, Location::readCallerLog);
}

TEST(TextInputTest, EndTestIsTrueAfterTheLastCrLf) {
  TempDir dir;
  writeFile("IN.TXT", "A\r\n");
  auto fs = makeSystemFileSystem();
  TextInput input = openTextInput(*fs, "IN.TXT", Location::openCallerLog, Location::readCallerLog);
  EXPECT_FALSE(input.atEndOfText());
  EXPECT_FALSE(input.atEndOfText());  // consumes nothing
  EXPECT_EQ(input.readTextLine(), "A");
  // Holds only if the LF was taken together with the CR; a leftover LF would count as one more
  // line.
  EXPECT_TRUE(input.atEndOfText());
}

// One hit of the search: the line number counted from 1 over all lines, hits or not, the line as
// read, and the offset of the first occurrence in it.
struct FoundLine {
  std::int64_t number;
  std::string line;
  std::size_t at;
  bool operator==(const FoundLine&) const = default;
};

std::optional<FoundLine> asFoundLine(const std::optional<TextInput::FoundLine>& found) {
  if (!found) return std::nullopt;
  return FoundLine{found->number, found->line, found->at};
}

// What a search of `bytes` for "logged on", read `blockSize` bytes at a time, gives: the last
// line that holds it, and the first line that holds a LF.
struct Searched {
  std::optional<FoundLine> last;
  std::optional<FoundLine> firstWithLf;
};

Searched searchLoggedOn(std::string_view bytes, std::size_t blockSize) {
  TempDir dir;
  writeFile("IN.TXT", bytes);
  auto fs = makeSystemFileSystem();
  auto opened = fs->open("IN.TXT", OpenWay::textInput);
  TextInput input(std::move(opened.value), "IN.TXT", Location::readCallerLog, blockSize);
  Searched searched;
  searched.last = asFoundLine(input.findLastLineWith("logged on"));
  EXPECT_TRUE(input.atEndOfText());
  searched.firstWithLf = asFoundLine(input.firstLineWithLf());
  return searched;
}

// A line that lies plainly in the read block is searched in place, any other by the rules;
// which one it is depends on the block size, the line ends and the bytes in the line. Every
// file is searched whole and cut after each of its lines, so that each line that holds the
// text is once the last.
TEST(TextInputTest, FindLastLineWithAText) {
  constexpr std::size_t kNone = std::string::npos;
  const struct {
    std::string bytes;  // of the line, without its line end
    std::string line;   // as read
    std::size_t at;
  } rows[] = {
      {"MARY JONES logged on at 10:45", "MARY JONES logged on at 10:45", 11},
      {"   Logged off at 10:50", "", kNone},
      {"logged on", "logged on", 0},
      {"", "", kNone},
      {"xlogged onlogged on", "xlogged onlogged on", 1},
      {"logged o", "", kNone},
      {"ogged on", "", kNone},
      {"logged xn", "", kNone},
      {std::string("logged\0 on", 10), "logged on", 0},
      {"loggedlogged on lo", "loggedlogged on lo", 6},
      {std::string(40, 'l') + "logged on", std::string(40, 'l') + "logged on", 40},
      {"logged on" + std::string(30, 'n'), "logged on" + std::string(30, 'n'), 0},
      {"lxxxxxxxn logged on", "lxxxxxxxn logged on", 10},
      {"\tlogged on", "\tlogged on", 1},
      {"\xFFlogged on\xFF", "\xFFlogged on\xFF", 1},
      {std::string(100, 'x') + "logged on", std::string(100, 'x') + "logged on", 100},
  };
  std::vector<FoundLine> expected;
  std::string crLf, lf;
  std::int64_t number = 0;
  for (const auto& row : rows) {
    ++number;
    if (row.at != kNone) expected.push_back({number, row.line, row.at});
    crLf += row.bytes + "\r\n";
    lf += row.bytes + "\n";
  }
  const struct {
    const char* name;
    std::string bytes;
    std::vector<FoundLine> expected;
  } files[] = {
      {"CR LF", crLf, expected},
      {"LF", lf, expected},
      {"no line end at the end", crLf.substr(0, crLf.size() - 2), expected},
      {"byte 26 ends the data", crLf + "\x1A" + crLf, expected},
      {"line ends by the rules",
       "A\nlogged on\r\nB\rC logged on\r\r\nlogged on\x1A"
       "logged on\r\n",
       {{1, "A\nlogged on", 2}, {3, "C logged on", 2}, {5, "logged on", 0}}},
      {"the longest line",
       "x\r\n" + std::string(32758, 'x') + "logged on\r\n",
       {{2, std::string(32758, 'x') + "logged on", 32758}}},
  };
  for (const auto& file : files) {
    for (const std::size_t block :
         {1, 2, 3, 7, 16, 17, 23, 24, 25, 26, 31, 32, 33, 47, 64, 65536}) {
      SCOPED_TRACE(std::string(file.name) + ", block " + std::to_string(block));
      EXPECT_EQ(searchLoggedOn(file.bytes, block).last,
                file.expected.empty() ? std::nullopt : std::optional(file.expected.back()));
    }
  }
  // The plain lines cut after each line: the last line found is the last of those before.
  for (std::size_t cut = 0; cut <= std::size(rows); ++cut) {
    std::string bytes;
    std::optional<FoundLine> expectedLast;
    for (std::size_t i = 0; i < cut; ++i) {
      bytes += rows[i].bytes + "\r\n";
      if (rows[i].at != kNone) {
        expectedLast = FoundLine{static_cast<std::int64_t>(i) + 1, rows[i].line, rows[i].at};
      }
    }
    bytes += "   Logged off\r\n" + std::string(100, 'x') + "\r\n";
    for (const std::size_t block : {16, 17, 33, 65536}) {
      SCOPED_TRACE("cut after line " + std::to_string(cut) + ", block " + std::to_string(block));
      EXPECT_EQ(searchLoggedOn(bytes, block).last, expectedLast);
    }
  }
}

// The search also gives the first line that holds a LF, which a file with CR LF line ends
// keeps in its line; it is the line as the search reads it, in place or by the rules.
TEST(TextInputTest, FindLastLineWithATextGivesTheFirstLineHoldingALf) {
  std::string plain;
  for (int n = 0; n < 20; ++n) plain += "USER " + std::to_string(n) + " logged on at 10:45\r\n";
  const struct {
    const char* name;
    std::string bytes;
    std::optional<FoundLine> expected;
  } rows[] = {
      {"CR LF line ends", plain, std::nullopt},
      {"LF line ends", "A logged on\nB\nC logged on\n", std::nullopt},
      {"LF alone after CR LF lines", plain + "A logged on\nB logged on\n",
       FoundLine{21, "A logged on\nB logged on\n", 11}},
      {"LF alone in two lines", "A\r\nB\nC\r\n" + plain + "D\nE\r\n", FoundLine{2, "B\nC", 1}},
      {"LF alone at the start", "\nA logged on\r\n" + plain, FoundLine{1, "\nA logged on", 0}},
      {"a CR after the LF stays in the line", plain + "A\n\rB\r\n", FoundLine{21, "A\n\rB", 1}},
      {"a lone CR ends a line", plain + "A\rB\nC\r\n", FoundLine{22, "B\nC", 1}},
      {"byte 26 ends the data", plain + "\x1A" + "A\nB\r\n", std::nullopt},
  };
  for (const auto& row : rows) {
    for (const std::size_t block : {1, 7, 16, 17, 33, 64, 65536}) {
      SCOPED_TRACE(std::string(row.name) + ", block " + std::to_string(block));
      EXPECT_EQ(searchLoggedOn(row.bytes, block).firstWithLf, row.expected);
    }
  }
}

TEST(TextInputTest, FindLinesWithFailsAtALineBeyondTheTextLimit) {
  for (const std::size_t block : {4096, 65536, 131072}) {
    SCOPED_TRACE(block);
    TempDir dir;
    std::string after;
    for (int n = 0; n < 10; ++n) after += "B logged on\r\n";
    writeFile("IN.TXT", "A logged on\r\n" + std::string(32768, 'x') + "logged on\r\n" + after);
    auto fs = makeSystemFileSystem();
    auto opened = fs->open("IN.TXT", OpenWay::textInput);
    TextInput input(std::move(opened.value), "IN.TXT", Location::readCallerLog, block);
    EXPECT_RUN_ERROR((void)input.findLastLineWith("logged on"), ErrorKind::outOfStringSpace,
                     Location::readCallerLog);
  }
}

// A failure of content names the file as the run opened it and the line, counted alike by
// every way of reading.
TEST(TextInputTest, CausesNameTheLine) {
  enum class Way { lines, views, search };
  const std::string longLine(32768, 'x');
  const struct {
    const char* name;
    std::string bytes;
    std::size_t readLines;  // for lines and views: how many lines are read before the failing one
    ErrorKind kind;
    const char* cause;
  } rows[] = {
      {"past the end", "A\r\nB\r\n", 2, ErrorKind::inputPastEndOfFile,
       "LOGS\\IN.TXT line 3: the file ends before this line"},
      {"past the end of an empty file", "", 0, ErrorKind::inputPastEndOfFile,
       "LOGS\\IN.TXT line 1: the file ends before this line"},
      {"a line too long", "A\r\nB\r\n" + longLine + "\r\nC\r\n", 2, ErrorKind::outOfStringSpace,
       "LOGS\\IN.TXT line 3: the line is longer than 32,767 bytes"},
      {"a line too long with LF line ends", "A\nB\nC\n" + longLine + "\n", 3,
       ErrorKind::outOfStringSpace, "LOGS\\IN.TXT line 4: the line is longer than 32,767 bytes"},
  };
  for (const auto& row : rows) {
    for (const Way way : {Way::lines, Way::views, Way::search}) {
      for (const std::size_t block : {std::size_t{5}, kDefaultReadBlock}) {
        SCOPED_TRACE(std::string(row.name) + ", way " + std::to_string(static_cast<int>(way)) +
                     ", block " + std::to_string(block));
        // The search reads to the end, so it fails past the end only on a line too long.
        if (way == Way::search && row.bytes.find(longLine) == std::string::npos) continue;
        TempDir dir;
        std::filesystem::create_directory("LOGS");
        writeFile("LOGS/IN.TXT", row.bytes);
        auto fs = makeSystemFileSystem();
        auto opened = fs->open("LOGS\\IN.TXT", OpenWay::textInput);
        ASSERT_TRUE(opened.ok());
        TextInput input(std::move(opened.value), "LOGS\\IN.TXT", Location::readCallerLog, block);
        const auto read = [&] {
          if (way == Way::search) {
            (void)input.findLastLineWith("B");
            return;
          }
          for (std::size_t n = 0; n <= row.readLines; ++n) {
            if (way == Way::lines) {
              (void)input.readTextLine();
            } else {
              (void)input.readTextLineView();
            }
          }
        };
        EXPECT_RUN_ERROR_CAUSE(read(), row.kind, Location::readCallerLog, row.cause);
      }
    }
  }
}

// A file in memory that counts its reads.
class CountedFile final : public File {
 public:
  explicit CountedFile(std::string bytes, int& reads) : bytes_(std::move(bytes)), reads_(reads) {}
  IoResult<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    ++reads_;
    const std::size_t from = std::min<std::size_t>(offset, bytes_.size());
    const std::size_t n = std::min(out.size(), bytes_.size() - from);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(from), n, out.begin());
    return {n, ErrorKind::none};
  }
  Failure write(std::span<const std::uint8_t>) override { return ErrorKind::deviceFault; }
  IoResult<std::uint64_t> length() override { return {bytes_.size(), ErrorKind::none}; }
  Failure close() override { return ErrorKind::none; }

 private:
  std::string bytes_;
  int& reads_;
};

// Read through, then again from the start: the same lines, from the read block alone where it
// held all of the data, else read again from the file.
TEST(TextInputTest, RewindReadsTheSameLinesAgain) {
  const struct {
    const char* name;
    std::string bytes;
    std::size_t block;
    bool readAgain;
  } rows[] = {
      {"within one block", "A\r\nB\r\nC", 64, false},
      {"empty", "", 64, false},
      {"byte 26 in the first block", "A\r\n\x1A" + std::string(100, 'x'), 8, false},
      {"LF line ends", "A\nB\n", 64, false},
      {"exactly one block", "AB\r\nCD\r\n", 8, true},
      {"several blocks", "A\r\n" + std::string(40, 'x') + "\r\nB\r\n", 16, true},
      {"a line cut by the block", "ABCDEFG\r\nH", 8, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    int reads = 0;
    TextInput input(std::make_unique<CountedFile>(row.bytes, reads), "IN.TXT",
                    Location::readListForScreen, row.block);
    Lines first;
    while (!input.atEndOfText()) first.push_back(input.readTextLine());
    const int readsThrough = reads;
    input.rewind();
    Lines second;
    while (!input.atEndOfText()) second.push_back(input.readTextLine());
    EXPECT_EQ(second, first);
    EXPECT_EQ(reads > readsThrough, row.readAgain);
    EXPECT_RUN_ERROR(input.readTextLine(), ErrorKind::inputPastEndOfFile,
                     Location::readListForScreen);
  }
}

TEST(TextInputTest, MissingFile) {
  TempDir dir;
  auto fs = makeSystemFileSystem();
  // A missing file and a missing directory are told apart, and both are reported at the opening
  // location, not the reading one.
  EXPECT_RUN_ERROR(openTextInput(*fs, "NONE.TXT", Location::openCallerLog, Location::readCallerLog),
                   ErrorKind::fileNotFound, Location::openCallerLog);
  EXPECT_RUN_ERROR(
      openTextInput(*fs, "NODIR\\NONE.TXT", Location::openCallerLog, Location::readCallerLog),
      ErrorKind::pathNotFound, Location::openCallerLog);
}

}  // namespace
}  // namespace kelvanir
