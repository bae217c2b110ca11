// The screen model of the recording console.
#include "support/recording_console.h"

namespace kelvanir::testing {

// Models a text screen as a grid of cells plus a cursor and current colours. Writing stamps each
// byte with the colours set before it, and present reads the first column back to note the current
// step. Rows and columns count from 1, the array from 0. Clearing resets cells and cursor but
// keeps the colours.
void RecordingConsole::clearScreen() {
  screen_ = {};
  row_ = column_ = 1;
}

void RecordingConsole::moveCursor(int row, int column) {
  row_ = row;
  column_ = column;
}

void RecordingConsole::setColours(int foreground, int background) {
  foreground_ = foreground;
  // Keeps the low three bits only, so 12 becomes 4.
  background_ = background & 7;
}

void RecordingConsole::setForeground(int foreground) { foreground_ = foreground; }

void RecordingConsole::writeText(std::string_view text) {
  for (const char c : text) {
    // Bytes outside the grid are dropped while the column still advances; text does not wrap to
    // the next row.
    if (row_ >= 1 && row_ <= kRows && column_ >= 1 && column_ <= kColumns) {
      screen_[row_ - 1][column_ - 1] = Cell{c, foreground_, background_, true};
    }
    ++column_;
  }
}

void RecordingConsole::endLine() {
  ++row_;
  column_ = 1;
}

void RecordingConsole::present() {
  ++presents;
  int current = 0;
  // A light red marker on row 5 gives step 3; if several rows have one, the lowest on the screen
  // wins.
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
