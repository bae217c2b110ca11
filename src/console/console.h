// The console behind a small interface: the banner and status panel are drawn through it, and
// the fatal error report and the key prompt go through it to standard output. A console that
// is not a terminal draws nothing and passes only the report on.
#pragma once

#include <string_view>

namespace kelvanir {

// Colours of the standard sixteen-colour text palette.
enum Colour : int {
  kBlack = 0,
  kLightGrey = 7,
  kLightCyan = 11,
  kLightRed = 12,
  kYellow = 14,
  kBrightWhite = 15,
};

// The status panel's marker: code page 437's small square, shown as U+25A0 where the console
// takes Unicode.
constexpr unsigned char kPanelMarker = 254;

class Console {
 public:
  Console() = default;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  virtual ~Console() = default;

  // True when what is drawn reaches a screen. Where it reaches none, the banner and the panel
  // are not composed at all: a run makes thousands of redraws.
  virtual bool showsDrawing() const = 0;
  // Drawing, in code page 437 bytes. Nothing is shown before `present`, which shows everything
  // drawn since the last call at once.
  virtual void clearScreen() = 0;
  // Row and column count from 1.
  virtual void moveCursor(int row, int column) = 0;
  // A background of 8 to 15 shows as that number less 8.
  virtual void setColours(int foreground, int background) = 0;
  virtual void setForeground(int foreground) = 0;
  virtual void writeText(std::string_view text) = 0;
  // Moves the cursor to column 1 of the next row.
  virtual void endLine() = 0;
  virtual void present() = 0;
  // Something else (a command interpreter) is about to write to the console: what is drawn is
  // shown, and the cursor and colours stand where the drawing left them, so that the output
  // appears there. Afterwards nothing is assumed of what the screen shows.
  virtual void handOver() = 0;

  // Writes bytes of the fatal error report to standard output as they are. On a terminal the
  // starting colours are set first, so that the report is readable after the panel.
  virtual void writeReport(std::string_view bytes) = 0;
  // Writes the line that names the report's cause (given without its line end) to standard
  // error, ended as the platform ends lines. On a terminal it shows below the report.
  virtual void writeCause(std::string_view line) = 0;
  // Writes a line of the program's own (given without its line end) to standard error while
  // the banner or the panel may be shown: on a terminal in the starting colours, where the
  // cursor stands, and afterwards nothing is assumed of what the screen shows.
  virtual void writeNote(std::string_view line) = 0;
  // True only when standard input and standard output are both terminals.
  virtual bool canWaitForKey() = 0;
  // Pauses briefly, discards pending keys, then waits for one key without echo.
  virtual void waitForKey() = 0;
  // Leaves the terminal's attributes at their defaults and the cursor at column 1 of the row
  // below the lowest row drawn (after a report, where the report's last line end left it), so
  // that a shell's prompt never covers the panel; what the screen shows stays.
  virtual void restoreDefaults() = 0;
};

}  // namespace kelvanir
