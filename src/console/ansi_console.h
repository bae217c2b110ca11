// A console on an ANSI terminal: escape sequences for clearing, cursor positions and the
// sixteen colours, mapped by colour to the standard ANSI colours. The panel's marker shows as
// U+25A0 on a UTF-8 terminal. A present sends, in one write, only the cells that differ from
// what the terminal shows; the cursor and colours are put where the drawing left them only
// when something else is about to write to the terminal.
#pragma once

#include <memory>
#include <string>

#include "console/console.h"
#include "console/console_screen.h"
#include "console/terminal.h"

namespace kelvanir {

class AnsiConsole final : public Console {
 public:
  // The buffer is made ready here, so that the report, the key prompt and the end append to
  // it without allocating when memory has run out.
  AnsiConsole(std::unique_ptr<Terminal> terminal, bool utf8)
      : terminal_(std::move(terminal)), utf8_(utf8) {
    out_.reserve(4096);
  }

  bool showsDrawing() const override { return true; }
  void clearScreen() override;
  void moveCursor(int row, int column) override;
  void setColours(int foreground, int background) override;
  void setForeground(int foreground) override;
  void writeText(std::string_view text) override;
  void endLine() override;
  void present() override;
  void handOver() override;

  void writeReport(std::string_view bytes) override;
  void writeCause(std::string_view line) override;
  void writeNote(std::string_view line) override;
  bool canWaitForKey() override;
  void waitForKey() override;
  void restoreDefaults() override;

 private:
  // Adds the changed cells to `out_`.
  void addChanges();
  void addMove(int row, int column);
  void addColours(CellColours colours);
  void appendNumber(int number);
  void flush();
  void settle(bool colours);
  void prepareRestore();

  std::unique_ptr<Terminal> terminal_;
  bool utf8_;
  ConsoleScreen screen_;
  std::string out_;  // the bytes of the next write
  // The terminal's cursor and attributes, as far as this console knows them.
  bool cursorKnown_ = false;
  int row_ = 1;
  int column_ = 1;
  bool coloursKnown_ = false;
  CellColours colours_;
  int preparedFor_ = -2;  // the ending row the terminal's restore bytes were made for
};

// The SGR parameter of palette colour 0 to 15 as a foreground, or as a background (8 to 15
// showing as 0 to 7).
int ansiForeground(int colour);
int ansiBackground(int colour);

}  // namespace kelvanir
