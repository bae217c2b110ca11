// A console on an ANSI terminal: escape sequences for clearing, cursor positions and the
// sixteen colours, mapped by colour to the standard ANSI colours. The panel's marker shows as
// U+25A0 on a UTF-8 terminal. Everything drawn between two presents goes out in one write.
#pragma once

#include <memory>
#include <string>

#include "driver/console.h"
#include "driver/terminal.h"

namespace kelvanir {

class AnsiConsole final : public Console {
 public:
  AnsiConsole(std::unique_ptr<Terminal> terminal, bool utf8)
      : terminal_(std::move(terminal)), utf8_(utf8) {}

  void clearScreen() override;
  void moveCursor(int row, int column) override;
  void setColours(int foreground, int background) override;
  void setForeground(int foreground) override;
  void writeText(std::string_view text) override;
  void endLine() override;
  void present() override;

  void writeReport(std::string_view bytes) override;
  bool canWaitForKey() override;
  void waitForKey() override;
  void restoreDefaults() override;

 private:
  std::unique_ptr<Terminal> terminal_;
  bool utf8_;
  std::string pending_;
  int row_ = 1;            // the row the cursor stands in
  int lowestRow_ = 0;      // the lowest row drawn on, 0 before anything is drawn
  bool reported_ = false;  // the cursor then follows the report's bytes
};

// The SGR parameter of palette colour 0 to 15 as a foreground, or as a background (8 to 15
// showing as 0 to 7).
int ansiForeground(int colour);
int ansiBackground(int colour);

}  // namespace kelvanir
