/*
 * Pins the exact bytes that AnsiConsole sends to its terminal for the banner, the step panel, the
 * normal end and the fatal error report. A FakeTerminal appends each write, and each wait for a
 * key, to one list, so a test can check both the content and the order of events. AnsiRun ties
 * that list to a console, and the driver functions showBanner, markStep, finishPanel, normalEnd
 * and fatalError do the drawing.
 */
#include "driver/ansi_console.h"

#include <gtest/gtest.h>

#include "driver/fatal_error.h"
#include "driver/panel.h"

namespace kelvanir {
namespace {

class FakeTerminal final : public Terminal {
 public:
  explicit FakeTerminal(std::vector<std::string>& writes) : writes_(writes) {}
  void write(std::string_view bytes) override { writes_.emplace_back(bytes); }
  // With true here, fatalError goes on to the key prompt and the wait, which the report test
  // expects.
  bool inputIsTerminal() override { return true; }
  void waitForKey() override { writes_.emplace_back("<key>"); }

 private:
  std::vector<std::string>& writes_;
};

// The terminal keeps a reference to writes, so writes is declared before console: it is built
// first and destroyed last. Copying or moving an AnsiRun would leave the terminal writing to the
// old list.
struct AnsiRun {
  std::vector<std::string> writes;
  AnsiConsole console;
  explicit AnsiRun(bool utf8) : console(std::make_unique<FakeTerminal>(writes), utf8) {}
};

// The palette and ANSI order red and blue differently, so colour 1 is 34 and colour 4 is 31.
// Colours 8 to 15 get the bright foregrounds from 90, but their backgrounds repeat those of 0 to
// 7: colour 12 gives 91 in front and 41 behind.
TEST(AnsiConsoleTest, PaletteColoursByColour) {
  const int foregrounds[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  const int backgrounds[16] = {40, 44, 42, 46, 41, 45, 43, 47, 40, 44, 42, 46, 41, 45, 43, 47};
  for (int colour = 0; colour < 16; ++colour) {
    SCOPED_TRACE(colour);
    EXPECT_EQ(ansiForeground(colour), foregrounds[colour]);
    EXPECT_EQ(ansiBackground(colour), backgrounds[colour]);
  }
}

// Step s is drawn on row s + 2, so step 2 puts the bright red marker (91) on row 4 and bright
// white ones (97) on rows 3, 5 and 6. Finishing redraws only the marker on row 5.
TEST(AnsiConsoleTest, EachDrawingIsOneWrite) {
  AnsiRun run(true);
  showBanner(run.console);
  markStep(run.console, 2);
  finishPanel(run.console);
  const std::string marker = "\xE2\x96\xA0";
  ASSERT_EQ(run.writes.size(), 3u);
  EXPECT_EQ(
      run.writes[0],
      "\x1b[0m\x1b[2J\x1b[H\x1b[1;1H\x1b[30;46m Kelvanir v3.0 \x1b[30;47m Brokemoor Software \r\n"
      "\x1b[30;40m");
  EXPECT_EQ(run.writes[1], "\x1b[3;1H\x1b[97m" + marker +
                               "\x1b[93m Reading MCONF.DAT\r\n"
                               "\x1b[4;1H\x1b[91m" +
                               marker +
                               "\x1b[93m Reading USERS.SUP\r\n"
                               "\x1b[5;1H\x1b[97m" +
                               marker +
                               "\x1b[93m Writing to .DAT file\r\n"
                               "\x1b[6;1H\x1b[97m" +
                               marker + "\x1b[93m Creating display screens\r\n");
  EXPECT_EQ(run.writes[2], "\x1b[5;1H\x1b[97m" + marker + "\r\n");
}

// Without UTF-8 the marker is the single byte FE in place of the three-byte sequence.
TEST(AnsiConsoleTest, MarkerIsTheRawByteWithoutUtf8) {
  AnsiRun run(false);
  finishPanel(run.console);
  EXPECT_EQ(run.writes[0], "\x1b[5;1H\x1b[97m\xFE\r\n");
}

// The run's last bytes put the cursor at column 1 below the lowest row drawn, in the default
// attributes, so that a shell's prompt covers nothing.
TEST(AnsiConsoleTest, EndsBelowTheLowestRowDrawn) {
  // The panel fills rows 3 to 6, so the end is row 7. Finishing leaves the cursor on row 6, which
  // still holds text, so the ending row can't simply be the cursor's row.
  const struct {
    const char* name;
    bool panel;
    bool finished;
    const char* lastWrite;
  } rows[] = {
      {"banner only", false, false, "\x1b[0m\x1b[2;1H"},
      {"panel drawn", true, false, "\x1b[0m\x1b[7;1H"},
      {"panel finished on row 5", true, true, "\x1b[0m\x1b[7;1H"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    AnsiRun run(true);
    showBanner(run.console);
    if (row.panel) markStep(run.console, 1);
    if (row.finished) finishPanel(run.console);
    normalEnd(run.console);
    EXPECT_EQ(run.writes.back(), row.lastWrite);
  }
}

TEST(AnsiConsoleTest, ReportAndPromptInTheDefaultAttributes) {
  AnsiRun run(true);
  showBanner(run.console);
  fatalError(run.console, RunError(ErrorKind::fileNotFound, Location::openConfiguration));
  // The six writes are the banner, the report, the prompt, the key wait, the line end after the
  // key and the final reset. That last one moves no cursor, unlike a normal end, so the report
  // stays above whatever follows.
  ASSERT_EQ(run.writes.size(), 6u);
  EXPECT_EQ(run.writes[1], "\x1b[0m\r\nFile not found in module KLV      at address 1C4A:0110\r\n");
  EXPECT_EQ(run.writes[2], "\x1b[0m\r\nHit any key to return to system");
  EXPECT_EQ(run.writes[3], "<key>");
  EXPECT_EQ(run.writes[4], "\x1b[0m\r\n");
  EXPECT_EQ(run.writes[5], "\x1b[0m");
}

}  // namespace
}  // namespace kelvanir
