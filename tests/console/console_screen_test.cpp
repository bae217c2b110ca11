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

// Texts drawn again as the screen shows them are noted whole; every present must still give
// exactly the changes of drawing them a cell at a time: across forgotten screens, clears, cells
// drawn again with other bytes or colours in the same present, and texts that only partly
// show as drawn. The steps are a panel's redraws and their disturbances, in a fixed
// pseudo-random order.
TEST(ConsoleScreenTest, TextsDrawnAgainGiveTheChangesOfDrawingEachCell) {
  ConsoleScreen whole;
  ConsoleScreen byCell;
  const auto both = [&](const auto& step) {
    step(whole, false);
    step(byCell, true);
  };
  const auto write = [](ConsoleScreen& screen, bool oneByOne, std::string_view text) {
    if (!oneByOne) return screen.writeText(text);
    for (const char c : text) screen.writeText(std::string_view(&c, 1));
  };
  both([](ConsoleScreen& screen, bool) { screen.clear(); });
  std::uint32_t state = 12345;
  const auto next = [&state](std::uint32_t below) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % below;
  };
  const std::string texts[] = {" Reading MCONF.DAT", " Reading USERS.SUP", " Writing",
                               " Writing to .DAT file"};
  for (int round = 0; round < 400; ++round) {
    const std::uint32_t step = next(3);
    both([&](ConsoleScreen& screen, bool oneByOne) {
      for (int row = 3; row <= 6; ++row) {
        screen.moveCursor(row, 1);
        screen.setForeground(row - 2 == static_cast<int>(step) + 1 ? 12 : 15);
        write(screen, oneByOne, "\xFE");
        screen.setForeground(14);
        write(screen, oneByOne, texts[static_cast<std::size_t>(row - 3)]);
        screen.endLine();
      }
    });
    switch (next(8)) {
      case 0:
        both([](ConsoleScreen& screen, bool) { screen.forget(); });
        break;
      case 1:  // a cell of a text drawn again in the same present, in other colours
        both([&](ConsoleScreen& screen, bool oneByOne) {
          screen.moveCursor(4, 5);
          screen.setForeground(9);
          write(screen, oneByOne, "a");
        });
        break;
      case 2: {  // a text partly different from what the screen shows
        const char* text = next(2) == 0 ? " Writing to .DAT" : " Writing to .BAK";
        both([&](ConsoleScreen& screen, bool oneByOne) {
          screen.moveCursor(5, 2);
          write(screen, oneByOne, text);
        });
        break;
      }
      case 3:
        if (next(10) == 0) both([](ConsoleScreen& screen, bool) { screen.clear(); });
        break;
      default:
        break;
    }
    if (next(6) == 0) both([](ConsoleScreen& screen, bool) { screen.forget(); });
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_EQ(changesOf(whole), changesOf(byCell));
  }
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
