// ANSI escape sequences for the banner and the panel.
#include "driver/ansi_console.h"

#include <algorithm>
#include <array>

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
  pending_ += kDefaultAttributes;
  pending_ += "\x1b[2J\x1b[H";
  row_ = 1;
  lowestRow_ = 0;
}

void AnsiConsole::moveCursor(int row, int column) {
  row_ = row;
  pending_ += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

void AnsiConsole::setColours(int foreground, int background) {
  pending_ += "\x1b[" + std::to_string(ansiForeground(foreground)) + ";" +
              std::to_string(ansiBackground(background)) + "m";
}

void AnsiConsole::setForeground(int foreground) {
  pending_ += "\x1b[" + std::to_string(ansiForeground(foreground)) + "m";
}

void AnsiConsole::writeText(std::string_view text) {
  if (!text.empty()) lowestRow_ = std::max(lowestRow_, row_);
  for (const char c : text) {
    if (static_cast<unsigned char>(c) == kPanelMarker && utf8_) {
      pending_ += "\xE2\x96\xA0";  // U+25A0 BLACK SQUARE
    } else {
      pending_.push_back(c);
    }
  }
}

void AnsiConsole::endLine() {
  pending_ += "\r\n";
  ++row_;
}

void AnsiConsole::present() {
  if (pending_.empty()) return;
  terminal_->write(pending_);
  pending_.clear();
}

void AnsiConsole::writeReport(std::string_view bytes) {
  pending_ += kDefaultAttributes;
  pending_ += bytes;
  present();
  reported_ = true;
}

bool AnsiConsole::canWaitForKey() { return terminal_->inputIsTerminal(); }

void AnsiConsole::waitForKey() { terminal_->waitForKey(); }

// The shell's prompt then starts below everything the program drew. A report ends with its
// line ended, so after one the cursor already stands there.
void AnsiConsole::restoreDefaults() {
  pending_ += kDefaultAttributes;
  if (!reported_ && lowestRow_ > 0) moveCursor(lowestRow_ + 1, 1);
  present();
}

}  // namespace kelvanir
