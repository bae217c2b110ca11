// ANSI escape sequences for the banner and the panel, sent as differences from the screen.
#include "console/ansi_console.h"

#include <array>
#include <charconv>
#include <iterator>

#include "base/code_page.h"

namespace kelvanir {
namespace {

// Palette order (black, blue, green, cyan, red, magenta, brown, light grey) to ANSI order.
constexpr std::array<int, 8> kAnsiOrder = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::string_view kDefaultAttributes = "\x1b[0m";

}  // namespace

int ansiForeground(int colour) {
  const int base = kAnsiOrder[static_cast<std::size_t>(colour & 7)];
  return (colour & 8) != 0 ? 90 + base : 30 + base;
}

int ansiBackground(int colour) { return 40 + kAnsiOrder[static_cast<std::size_t>(colour & 7)]; }

void AnsiConsole::clearScreen() {
  out_ += kDefaultAttributes;
  out_ += "\x1b[2J\x1b[H";
  screen_.clear();
  cursorKnown_ = coloursKnown_ = true;
  row_ = column_ = 1;
  colours_ = CellColours{};
}

void AnsiConsole::moveCursor(int row, int column) { screen_.moveCursor(row, column); }

void AnsiConsole::setColours(int foreground, int background) {
  screen_.setColours(foreground, background);
}

void AnsiConsole::setForeground(int foreground) { screen_.setForeground(foreground); }

void AnsiConsole::writeText(std::string_view text) { screen_.writeText(text); }

void AnsiConsole::endLine() { screen_.endLine(); }

// The shorter of a carriage return and a cursor position (row and column left out where they
// are 1).
void AnsiConsole::addMove(int row, int column) {
  if (cursorKnown_ && row == row_ && column == column_) return;
  if (cursorKnown_ && row == row_ && column == 1) {
    out_ += '\r';
  } else {
    out_ += "\x1b[";
    if (row != 1 || column != 1) appendNumber(row);
    if (column != 1) {
      out_ += ';';
      appendNumber(column);
    }
    out_ += 'H';
  }
  cursorKnown_ = true;
  row_ = row;
  column_ = column;
}

void AnsiConsole::addColours(CellColours colours) {
  if (coloursKnown_ && colours == colours_) return;
  out_ += "\x1b[";
  if (colours == CellColours{}) {
    out_ += '0';
  } else {
    const bool foreground = !coloursKnown_ || colours.foreground != colours_.foreground;
    if (foreground) {
      appendNumber(colours.foreground == kStartingColour ? 39 : ansiForeground(colours.foreground));
    }
    if (!coloursKnown_ || colours.background != colours_.background) {
      if (foreground) out_ += ';';
      appendNumber(colours.background == kStartingColour ? 49 : ansiBackground(colours.background));
    }
  }
  out_ += 'm';
  coloursKnown_ = true;
  colours_ = colours;
}

void AnsiConsole::appendNumber(int number) {
  char digits[12];
  const auto end = std::to_chars(std::begin(digits), std::end(digits), number).ptr;
  out_.append(digits, end);
}

void AnsiConsole::addChanges() {
  if (terminal_->screenWasDisturbed()) {
    screen_.forget();
    cursorKnown_ = coloursKnown_ = false;
  }
  for (const CellChange& change : screen_.takeChanges()) {
    addMove(change.row, change.column);
    addColours(change.cell.colours);
    if (utf8_) {
      appendCodePage437(out_, static_cast<unsigned char>(change.cell.byte));  // marker: U+25A0
    } else {
      out_ += change.cell.byte;
    }
    // Nothing is drawn in the last column, where the terminal might hold the cursor or wrap it.
    ++column_;
  }
}

// What a signal handler writes if the program ends now: the default attributes and the cursor
// where a normal end leaves it. A CAN first ends any escape sequence that the signal cut short.
void AnsiConsole::prepareRestore() {
  const int row = screen_.endingRow();
  if (row == preparedFor_) return;
  preparedFor_ = row;
  std::string bytes = "\x18";
  bytes += kDefaultAttributes;
  if (row == ConsoleScreen::kNextLine) {
    bytes += "\r\n";
  } else if (row > 0) {
    bytes += "\x1b[" + std::to_string(row) + "H";
  }
  terminal_->setRestoreBytes(bytes);
}

// The restore bytes are made ready before the bytes go out, so that they are never behind
// what the terminal shows.
void AnsiConsole::flush() {
  prepareRestore();
  if (out_.empty()) return;
  terminal_->write(out_);
  out_.clear();
}

void AnsiConsole::present() {
  addChanges();
  flush();
}

// Puts the cursor (and the colours, unless the output sets its own) where the drawing left
// them; from then on nothing is known of what the terminal shows.
void AnsiConsole::settle(bool colours) {
  if (screen_.handedOver()) return;
  addChanges();
  addMove(screen_.cursorRow(), screen_.cursorColumn());
  if (colours) addColours(screen_.colours());
  screen_.handOver();
  cursorKnown_ = coloursKnown_ = false;
}

void AnsiConsole::handOver() {
  settle(true);
  flush();
}

void AnsiConsole::writeReport(std::string_view bytes) {
  settle(false);
  out_ += kDefaultAttributes;
  out_ += bytes;
  screen_.noteReport(bytes);
  flush();
}

// The report has ended its line, so the cause starts at column 1 of the next row and ends its
// own line: the key prompt, and the shell's prompt, come below it.
void AnsiConsole::writeCause(std::string_view line) { terminal_->writeErrorLine(line); }

// Readable after the banner's black on black, on the row below what is drawn.
void AnsiConsole::writeNote(std::string_view line) {
  settle(false);
  out_ += kDefaultAttributes;
  flush();
  terminal_->writeErrorLine(line);
}

bool AnsiConsole::canWaitForKey() { return terminal_->inputIsTerminal(); }

void AnsiConsole::waitForKey() { terminal_->waitForKey(); }

// The shell's prompt then starts below everything the program drew, or below the last line an
// interpreter or the report wrote.
void AnsiConsole::restoreDefaults() {
  addChanges();
  out_ += kDefaultAttributes;
  coloursKnown_ = true;
  colours_ = CellColours{};
  const int row = screen_.endingRow();
  if (row == ConsoleScreen::kNextLine) {
    out_ += "\r\n";
    screen_.noteReport("\r\n");
  } else if (row > 0) {
    addMove(row, 1);
  }
  flush();
}

}  // namespace kelvanir
