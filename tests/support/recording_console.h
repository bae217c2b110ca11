// A console that keeps a model of the screen (each cell's byte and colours) and, at every
// present, which panel step is current, so that tests can check what a sysop would see.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "console/console.h"

namespace kelvanir::testing {

struct Cell {
  char byte = ' ';
  int foreground = kLightGrey;
  int background = kBlack;
  bool written = false;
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
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  int foreground() const { return foreground_; }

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
  std::array<std::array<Cell, kColumns>, kRows> screen_{};
  int row_ = 1;
  int column_ = 1;
  int foreground_ = kLightGrey;
  int background_ = kBlack;
};

}  // namespace kelvanir::testing
