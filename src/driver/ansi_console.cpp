// ANSI escape sequences for the banner and the panel, sent as differences from the screen.
#include "driver/ansi_console.h"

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
  drawing();
  out_ += kDefaultAttributes;
  out_ += "\x1b[2J\x1b[H";
  screen_.clear();
  cursorKnown_ = coloursKnown_ = true;
  row_ = column_ = 1;
  colours_ = CellColours{};
}

void AnsiConsole::moveCursor(int row, int column) {
  drawing();
  screen_.moveCursor(row, column);
}

void AnsiConsole::setColours(int foreground, int background) {
  drawing();
  screen_.setColours(foreground, background);
}

void AnsiConsole::setForeground(int foreground) {
  drawing();
  screen_.setForeground(foreground);
}

void AnsiConsole::writeText(std::string_view text) {
  drawing();
  screen_.writeText(text);
}

void AnsiConsole::endLine() {
  drawing();
  screen_.endLine();
}

// The shortest of a carriage return, a backspace and a cursor position (row and column left
// out where they are 1).
void AnsiConsole::addMove(int row, int column) {
  if (cursorKnown_ && row == row_ && column == column_) return;
  if (cursorKnown_ && row == row_ && column == 1) {
    out_ += '\r';
  } else if (cursorKnown_ && row == row_ && column == column_ - 1) {
    out_ += '\b';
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
    // At the last column the terminal may hold the cursor there or wrap it: either is unknown.
    ++column_;
    if (column_ > ConsoleScreen::kColumns) cursorKnown_ = false;
  }
}

// What a signal handler writes if the program ends now: the default attributes and, as at a
// normal end, the cursor at column 1 below what was drawn; after a report, at the start of the
// line below it. A CAN first ends any escape sequence that the signal cut short.
void AnsiConsole::prepareRestore() {
  const int state = lineOpen_ ? -1 : handedOver_ ? 0 : screen_.lowestRow();
  if (state == preparedFor_) return;
  preparedFor_ = state;
  std::string bytes = "\x18\x1b[0m";
  if (state == -1) {
    bytes += "\r\n";
  } else if (state > 0) {
    bytes += "\x1b[" + std::to_string(state + 1) + "H";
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
  if (handedOver_) return;
  addChanges();
  addMove(screen_.cursorRow(), screen_.cursorColumn());
  if (colours) addColours(screen_.colours());
  screen_.forget();
  cursorKnown_ = coloursKnown_ = false;
  handedOver_ = true;
}

void AnsiConsole::handOver() {
  settle(true);
  flush();
}

void AnsiConsole::writeReport(std::string_view bytes) {
  settle(false);
  out_ += kDefaultAttributes;
  out_ += bytes;
  if (!bytes.empty()) lineOpen_ = bytes.back() != '\n';
  flush();
}

bool AnsiConsole::canWaitForKey() { return terminal_->inputIsTerminal(); }

void AnsiConsole::waitForKey() { terminal_->waitForKey(); }

// The shell's prompt then starts below everything the program drew. After a report (or an
// interpreter's output) the cursor stays where that output's last line end left it.
void AnsiConsole::restoreDefaults() {
  addChanges();
  out_ += kDefaultAttributes;
  coloursKnown_ = true;
  colours_ = CellColours{};
  if (!handedOver_ && screen_.lowestRow() > 0) addMove(screen_.lowestRow() + 1, 1);
  flush();
}

}  // namespace kelvanir
