// The recording console's screen: what the program's screen model sends at each present.
#include "support/recording_console.h"

namespace kelvanir::testing {

// The model and the kept copy are reset together; cells of the copy are blank and unwritten again
// until a present sends them.
void RecordingConsole::clearScreen() {
  drawing_.clear();
  screen_ = {};
}

void RecordingConsole::moveCursor(int row, int column) { drawing_.moveCursor(row, column); }

void RecordingConsole::setColours(int foreground, int background) {
  drawing_.setColours(foreground, background);
}

void RecordingConsole::setForeground(int foreground) { drawing_.setForeground(foreground); }

void RecordingConsole::writeText(std::string_view text) { drawing_.writeText(text); }

void RecordingConsole::endLine() { drawing_.endLine(); }

void RecordingConsole::present() {
  ++presents;
  for (const CellChange& change : drawing_.takeChanges()) {
    // Rows and columns count from 1, the array from 0. Changes outside 25 by 80 are dropped, since
    // they would index past it.
    if (change.row < 1 || change.row > kRows || change.column < 1 || change.column > kColumns) {
      continue;
    }
    screen_[change.row - 1][change.column - 1] = Cell{
        change.cell.byte, change.cell.colours.foreground, change.cell.colours.background, true};
  }
  // Rows 3 to 6 stand for steps 1 to 4, so a light red marker in row 5 records 3. With several,
  // the lowest row wins.
  int current = 0;
  for (int row = 3; row <= 6; ++row) {
    const Cell& marker = cell(row, 1);
    if (marker.written && marker.foreground == kLightRed) current = row - 2;
  }
  currentSteps.push_back(current);
}

std::string RecordingConsole::rowText(int row) const {
  std::string text;
  int last = 0;
  for (int column = 1; column <= kColumns; ++column) {
    if (cell(row, column).written) last = column;
  }
  // Unwritten cells before the last written one come out as blanks.
  for (int column = 1; column <= last; ++column) text.push_back(cell(row, column).byte);
  return text;
}

}  // namespace kelvanir::testing
