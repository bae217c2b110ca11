// A console that keeps what the screen shows (each cell's byte and colours), as the program's
// own screen model (ConsoleScreen) sends it at every present, and which panel step is current
// after each present, so that tests can check what a sysop would see.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/console_screen.h"

namespace kelvanir::testing {

struct Cell {
  char byte = ' ';
  int foreground = kStartingColour;
  int background = kStartingColour;
  bool written = false;  // sent by a present since the last clear
};

class RecordingConsole final : public Console {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  bool showsDrawing() const override { return true; }
  void clearScreen() override;
  void moveCursor(int row, int column) override;
  void setColours(int foreground, int background) override;
  void setForeground(int foreground) override;
  void writeText(std::string_view text) override;
  void endLine() override;
  void present() override;
  void handOver() override { ++handOvers; }

  void writeReport(std::string_view bytes) override { report += bytes; }
  void writeCause(std::string_view line) override {
    cause += line;
    reportBeforeCause = report.size();
  }
  void writeNote(std::string_view line) override { notes.emplace_back(line); }
  bool canWaitForKey() override { return interactive; }
  void waitForKey() override { ++keyWaits; }
  void restoreDefaults() override { ++defaultsRestored; }

  const Cell& cell(int row, int column) const { return screen_[row - 1][column - 1]; }
  // The bytes of a row from column 1 up to its last written cell.
  std::string rowText(int row) const;
  int cursorRow() const { return drawing_.cursorRow(); }
  int cursorColumn() const { return drawing_.cursorColumn(); }
  int foreground() const { return drawing_.colours().foreground; }

  // For each present after which a panel marker was light red: the step whose marker it was
  // (row - 2); 0 when no panel row is drawn yet.
  std::vector<int> currentSteps;
  int presents = 0;
  int handOvers = 0;
  std::string report;
  // The cause's line, and how many bytes of the report came before it.
  std::string cause;
  std::vector<std::string> notes;  // the lines of writeNote
  std::size_t reportBeforeCause = 0;
  bool interactive = false;
  int keyWaits = 0;
  int defaultsRestored = 0;

 private:
  ConsoleScreen drawing_;
  std::array<std::array<Cell, kColumns>, kRows> screen_{};
};

}  // namespace kelvanir::testing
