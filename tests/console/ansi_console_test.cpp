#include "console/ansi_console.h"

#include <gtest/gtest.h>

#include <utility>

#include "driver/fatal_error.h"
#include "driver/panel.h"
#include "support/ansi_screen.h"

namespace kelvanir {
namespace {

const std::string kSquare = "\xE2\x96\xA0";  // the marker on a UTF-8 terminal

class FakeTerminal final : public Terminal {
 public:
  explicit FakeTerminal(std::vector<std::string>& writes) : writes_(writes) {}
  void write(std::string_view bytes) override { writes_.emplace_back(bytes); }
  void writeErrorLine(std::string_view line) override {
    writes_.push_back("<stderr:" + std::string(line) + ">");
  }
  bool inputIsTerminal() override { return true; }
  void waitForKey() override { writes_.emplace_back("<key>"); }
  void setRestoreBytes(std::string_view bytes) override { restoreBytes.assign(bytes); }
  bool screenWasDisturbed() override { return std::exchange(disturbed, false); }

  std::string restoreBytes;
  bool disturbed = false;

 private:
  std::vector<std::string>& writes_;
};

struct AnsiRun {
  std::vector<std::string> writes;
  FakeTerminal* terminal = nullptr;
  AnsiConsole console;
  explicit AnsiRun(bool utf8) : console(adopt(std::make_unique<FakeTerminal>(writes)), utf8) {}
  std::unique_ptr<Terminal> adopt(std::unique_ptr<FakeTerminal> fake) {
    terminal = fake.get();
    return fake;
  }
  // The writes since the last call.
  std::vector<std::string> take() {
    std::vector<std::string> taken(writes.begin() + static_cast<std::ptrdiff_t>(seen_),
                                   writes.end());
    seen_ = writes.size();
    return taken;
  }

 private:
  std::size_t seen_ = 0;
};

using Writes = std::vector<std::string>;

TEST(AnsiConsoleTest, PaletteColoursByColour) {
  const int foregrounds[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  const int backgrounds[16] = {40, 44, 42, 46, 41, 45, 43, 47, 40, 44, 42, 46, 41, 45, 43, 47};
  for (int colour = 0; colour < 16; ++colour) {
    SCOPED_TRACE(colour);
    EXPECT_EQ(ansiForeground(colour), foregrounds[colour]);
    EXPECT_EQ(ansiBackground(colour), backgrounds[colour]);
  }
}

// The banner and the first panel are new cells, sent in full; each redraw after them sends only
// the markers that change colour, each present in one write, and nothing when nothing changes.
TEST(AnsiConsoleTest, RedrawsSendOnlyTheCellsThatChange) {
  AnsiRun run(true);
  showBanner(run.console);
  EXPECT_EQ(run.take(), Writes{"\x1b[0m\x1b[2J\x1b[H\x1b[30;46m Kelvanir v3.0 \x1b[47m Brokemoor "
                               "Software "});
  markStep(run.console, 2);
  EXPECT_EQ(run.take(), Writes{"\x1b[3H\x1b[97;40m" + kSquare + "\x1b[93m Reading MCONF.DAT" +
                               "\x1b[4H\x1b[91m" + kSquare + "\x1b[93m Reading USERS.SUP" +
                               "\x1b[5H\x1b[97m" + kSquare + "\x1b[93m Writing to .DAT file" +
                               "\x1b[6H\x1b[97m" + kSquare + "\x1b[93m Creating display screens"});
  const struct {
    int step;
    Writes writes;
  } redraws[] = {
      {3, {"\x1b[4H\x1b[97m" + kSquare + "\x1b[5H\x1b[91m" + kSquare}},
      {3, {}},
      {1, {"\x1b[3H" + kSquare + "\x1b[5H\x1b[97m" + kSquare}},
      {2, {"\x1b[3H" + kSquare + "\x1b[4H\x1b[91m" + kSquare}},
      {3, {"\r\x1b[97m" + kSquare + "\x1b[5H\x1b[91m" + kSquare}},
      {4, {"\r\x1b[97m" + kSquare + "\x1b[6H\x1b[91m" + kSquare}},
  };
  for (const auto& redraw : redraws) {
    SCOPED_TRACE(redraw.step);
    markStep(run.console, redraw.step);
    EXPECT_EQ(run.take(), redraw.writes);
  }
  finishPanel(run.console);  // row 5's marker is bright white already
  EXPECT_EQ(run.take(), Writes{});
  normalEnd(run.console);
  EXPECT_EQ(run.take(), Writes{"\x1b[0m\x1b[7H"});
}

TEST(AnsiConsoleTest, MarkerIsTheRawByteWithoutUtf8) {
  AnsiRun run(false);
  finishPanel(run.console);
  EXPECT_EQ(run.writes[0], "\x1b[5H\x1b[97;49m\xFE");
}

// Before an interpreter writes, the cursor and colours go where the drawing left them, once;
// the next redraw then knows nothing of the screen and sends every cell it draws.
TEST(AnsiConsoleTest, HandOverPutsCursorAndColoursWhereTheDrawingLeftThem) {
  AnsiRun run(true);
  showBanner(run.console);
  markStep(run.console, 1);
  run.take();
  run.console.handOver();
  run.console.handOver();
  EXPECT_EQ(run.take(), Writes{"\x1b[7H"});
  markStep(run.console, 4);
  EXPECT_EQ(run.take(), Writes{"\x1b[3H\x1b[97;40m" + kSquare + "\x1b[93m Reading MCONF.DAT" +
                               "\x1b[4H\x1b[97m" + kSquare + "\x1b[93m Reading USERS.SUP" +
                               "\x1b[5H\x1b[97m" + kSquare + "\x1b[93m Writing to .DAT file" +
                               "\x1b[6H\x1b[91m" + kSquare + "\x1b[93m Creating display screens"});
}

// The run's last bytes put the cursor at column 1 below the lowest row drawn, in the default
// attributes, so that a shell's prompt covers nothing.
TEST(AnsiConsoleTest, EndsBelowTheLowestRowDrawn) {
  const struct {
    const char* name;
    bool panel;
    bool finished;
    const char* lastWrite;
  } rows[] = {
      {"banner only", false, false, "\x1b[0m\x1b[2H"},
      {"panel drawn", true, false, "\x1b[0m\x1b[7H"},
      {"panel finished on row 5", true, true, "\x1b[0m\x1b[7H"},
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

// The cause's line goes to standard error between the report and the key prompt, so on a
// terminal it shows below the report and above the prompt.
TEST(AnsiConsoleTest, ReportCauseAndPromptInTheDefaultAttributes) {
  AnsiRun run(true);
  showBanner(run.console);
  fatalError(
      run.console,
      RunError(ErrorKind::fileNotFound, Location::openConfiguration,
               systemCause("open", "KELVAN.CFG", " for reading", "No such file or directory")),
      OutputCharset::other, "");
  ASSERT_EQ(run.writes.size(), 7u);
  EXPECT_EQ(run.writes[1],
            "\x1b[2H\x1b[0m\r\nFile not found in module KLV      at address 1C4A:0110\r\n");
  EXPECT_EQ(run.writes[2],
            "<stderr:kelvanir: cannot open KELVAN.CFG for reading: No such file or directory>");
  EXPECT_EQ(run.writes[3], "\x1b[0m\r\nHit any key to return to system");
  EXPECT_EQ(run.writes[4], "<key>");
  EXPECT_EQ(run.writes[5], "\x1b[0m\r\n");
  EXPECT_EQ(run.writes[6], "\x1b[0m");
}

// A signal handler finds ready, at every moment, the bytes that give the terminal back: the
// default attributes and the cursor below what was drawn, or below the key prompt's line.
TEST(AnsiConsoleTest, RestoreBytesFollowTheDrawing) {
  AnsiRun run(true);
  showBanner(run.console);
  EXPECT_EQ(run.terminal->restoreBytes, "\x18\x1b[0m\x1b[2H");
  markStep(run.console, 1);
  EXPECT_EQ(run.terminal->restoreBytes, "\x18\x1b[0m\x1b[7H");
  run.console.handOver();  // an interpreter's output follows the cursor
  EXPECT_EQ(run.terminal->restoreBytes, "\x18\x1b[0m");
  markStep(run.console, 4);
  EXPECT_EQ(run.terminal->restoreBytes, "\x18\x1b[0m\x1b[7H");
  run.console.writeReport("\r\nDisk full in module KLV      at address 1C4A:0520\r\n");
  EXPECT_EQ(run.terminal->restoreBytes, "\x18\x1b[0m");
  run.console.writeReport("\r\nHit any key to return to system");
  EXPECT_EQ(run.terminal->restoreBytes, "\x18\x1b[0m\r\n");
  run.console.writeReport("\r\n");
  EXPECT_EQ(run.terminal->restoreBytes, "\x18\x1b[0m");
}

// After the program was stopped and continued, the shell may have written anywhere: the next
// redraw sends every cell it draws, from an absolute position and with both colours.
TEST(AnsiConsoleTest, RedrawAfterAStopSendsEveryCell) {
  AnsiRun run(true);
  showBanner(run.console);
  markStep(run.console, 1);
  run.take();
  run.terminal->disturbed = true;
  markStep(run.console, 1);
  EXPECT_EQ(run.take(), Writes{"\x1b[3H\x1b[91;40m" + kSquare + "\x1b[93m Reading MCONF.DAT" +
                               "\x1b[4H\x1b[97m" + kSquare + "\x1b[93m Reading USERS.SUP" +
                               "\x1b[5H\x1b[97m" + kSquare + "\x1b[93m Writing to .DAT file" +
                               "\x1b[6H\x1b[97m" + kSquare + "\x1b[93m Creating display screens"});
}

// What a console that redraws every row in full writes, byte for byte.
std::string fullBanner() {
  return "\x1b[0m\x1b[2J\x1b[H\x1b[1;1H\x1b[30;46m Kelvanir v3.0 \x1b[30;47m Brokemoor Software "
         "\r\n\x1b[30;40m";
}

std::string fullRedraw(int step, const std::string& marker) {
  const char* texts[] = {" Reading MCONF.DAT", " Reading USERS.SUP", " Writing to .DAT file",
                         " Creating display screens"};
  std::string bytes;
  for (int s = 1; s <= 4; ++s) {
    bytes += "\x1b[" + std::to_string(s + 2) + ";1H" + (s == step ? "\x1b[91m" : "\x1b[97m") +
             marker + "\x1b[93m" + texts[s - 1] + "\r\n";
  }
  return bytes;
}

void expectSameScreen(const testing::AnsiScreen& diffed, const testing::AnsiScreen& full,
                      bool cursorToo) {
  for (int row = 1; row <= testing::AnsiScreen::kRows; ++row) {
    for (int column = 1; column <= testing::AnsiScreen::kColumns; ++column) {
      if (diffed.cell(row, column) == full.cell(row, column)) continue;
      ADD_FAILURE() << "row " << row << ", column " << column << ": '"
                    << diffed.cell(row, column).glyph << "' in "
                    << diffed.cell(row, column).foreground << ";"
                    << diffed.cell(row, column).background << ", full redraws show '"
                    << full.cell(row, column).glyph << "' in " << full.cell(row, column).foreground
                    << ";" << full.cell(row, column).background;
      return;
    }
  }
  if (!cursorToo) return;
  EXPECT_EQ(diffed.row(), full.row());
  EXPECT_EQ(diffed.column(), full.column());
  EXPECT_EQ(diffed.foreground(), full.foreground());
  EXPECT_EQ(diffed.background(), full.background());
}

// Across a long run of steps, the screen after every redraw is the one that full redraws give,
// and so are the cursor and colours whenever an interpreter, the report or the shell writes
// next. The interpreter's lines scroll the screen, as a long sort output does.
TEST(AnsiConsoleTest, DiffedRedrawsShowWhatFullRedrawsShow) {
  for (const bool utf8 : {true, false}) {
    for (const bool failing : {false, true}) {
      SCOPED_TRACE(std::string(utf8 ? "UTF-8" : "raw marker") + (failing ? ", report" : ""));
      const std::string marker = utf8 ? kSquare : "\xFE";
      AnsiRun run(utf8);
      testing::AnsiScreen diffed(utf8);
      testing::AnsiScreen full(utf8);
      const auto both = [&](const std::string& fullBytes, bool cursorToo) {
        for (const std::string& bytes : run.take()) diffed.feed(bytes);
        full.feed(fullBytes);
        expectSameScreen(diffed, full, cursorToo);
      };
      showBanner(run.console);
      both(fullBanner(), false);
      std::uint32_t seed = 12345;
      for (int i = 0; i < 300; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int step = 1 + static_cast<int>((seed >> 16) % 3);
        markStep(run.console, step);
        both(fullRedraw(step, marker), false);
        if (i == 150) {
          run.console.handOver();
          both("", true);
          std::string output;
          for (int line = 0; line < 20; ++line)
            output += "SORT line " + std::to_string(line) + "\r\n";
          diffed.feed(output);
          full.feed(output);
        }
      }
      markStep(run.console, 4);
      both(fullRedraw(4, marker), false);
      if (failing) {
        const std::string report = "\r\nDisk full in module KLV      at address 1C4A:0520\r\n";
        run.console.writeReport(report);
        both("\x1b[0m" + report, true);
      } else {
        finishPanel(run.console);
        both("\x1b[5;1H\x1b[97m" + marker + "\r\n", false);
      }
      normalEnd(run.console);
      both(failing ? "\x1b[0m" : "\x1b[0m\x1b[7;1H", true);
      EXPECT_EQ(diffed.unknown, "");
    }
  }
}

}  // namespace
}  // namespace kelvanir
