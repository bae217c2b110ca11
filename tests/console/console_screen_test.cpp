#include "console/console_screen.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvanir {
namespace {

// The changes as "row,column:byte/foreground/background" items, for whole-value checks.
std::string changesOf(ConsoleScreen& screen) {
  std::string text;
  for (const CellChange& change : screen.takeChanges()) {
    text += std::to_string(change.row) + "," + std::to_string(change.column) + ":" +
            change.cell.byte + "/" + std::to_string(change.cell.colours.foreground) + "/" +
            std::to_string(change.cell.colours.background) + " ";
  }
  return text;
}

TEST(ConsoleScreenTest, ChangesAreTheCellsThatDifferFromTheScreen) {
  ConsoleScreen screen;
  screen.clear();
  screen.moveCursor(3, 1);
  screen.setColours(15, 8);  // background 8 shows as 0
  screen.writeText("AB");
  EXPECT_EQ(changesOf(screen), "3,1:A/15/0 3,2:B/15/0 ");
  screen.moveCursor(3, 1);
  screen.writeText("AB");
  EXPECT_EQ(changesOf(screen), "");
  // A colour alone is a change; a cell drawn twice counts once, as it ends.
  screen.moveCursor(3, 1);
  screen.setForeground(12);
  screen.writeText("A");
  screen.moveCursor(3, 2);
  screen.writeText("X");
  screen.moveCursor(3, 2);
  screen.setForeground(15);
  screen.writeText("B");
  EXPECT_EQ(changesOf(screen), "3,1:A/12/0 ");
  // Outside the model a cell is sent every time.
  screen.moveCursor(3, 80);
  screen.writeText("YZ");
  EXPECT_EQ(changesOf(screen), "3,80:Y/15/0 3,81:Z/15/0 ");
  screen.moveCursor(3, 80);
  screen.writeText("YZ");
  EXPECT_EQ(changesOf(screen), "3,81:Z/15/0 ");
  // Once the screen is forgotten, every cell drawn is a change.
  screen.forget();
  screen.moveCursor(3, 1);
  screen.writeText("A");
  EXPECT_EQ(changesOf(screen), "3,1:A/15/0 ");
  // A clear leaves blanks in the starting colours, which the screen then shows.
  screen.clear();
  screen.writeText(" ");
  EXPECT_EQ(changesOf(screen), "");
}

// Where the cursor goes when the run ends now.
TEST(ConsoleScreenTest, EndingRowFollowsTheDrawingAndTheHandOvers) {
  ConsoleScreen screen;
  screen.clear();
  EXPECT_EQ(screen.endingRow(), 0);
  screen.writeText(" Kelvanir v3.0 ");
  screen.endLine();
  EXPECT_EQ(screen.endingRow(), 2);
  screen.moveCursor(6, 1);
  screen.writeText("x");
  screen.endLine();
  EXPECT_EQ(screen.endingRow(), 7);
  screen.handOver();
  EXPECT_EQ(screen.endingRow(), 0);  // after the interpreter's output
  screen.noteReport("\r\nHit any key to return to system");
  EXPECT_EQ(screen.endingRow(), ConsoleScreen::kNextLine);
  screen.noteReport("\r\n");
  EXPECT_EQ(screen.endingRow(), 0);
  screen.moveCursor(3, 1);  // drawing again
  EXPECT_EQ(screen.endingRow(), 7);
}

}  // namespace
}  // namespace kelvanir
