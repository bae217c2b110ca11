// What a console's screen shows, cell by cell, and what the drawing since the last present asks
// it to show, so that a present sends the console only the cells that differ. The drawing
// operations are those of the console; rows and columns count from 1. The model covers the 25
// rows of 80 columns of a text screen; a cell drawn outside them is sent every time.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kelvanir {

// The console's own colours, as a cleared screen shows them (on ANSI terminals the default
// attributes, on Windows the console's starting attributes).
constexpr int kStartingColour = -1;

struct CellColours {
  int foreground = kStartingColour;  // palette 0 to 15
  int background = kStartingColour;  // palette 0 to 7
  friend bool operator==(const CellColours&, const CellColours&) = default;
};

struct ScreenCell {
  char byte = ' ';  // code page 437
  CellColours colours;
  friend bool operator==(const ScreenCell&, const ScreenCell&) = default;
};

// A cell to send: where it is and what it must show.
struct CellChange {
  int row = 0;
  int column = 0;
  ScreenCell cell;
};

class ConsoleScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  // Every cell blank in the starting colours, the cursor home: a clear that the console sends
  // as it is, so that the screen then shows exactly this.
  void clear();
  void moveCursor(int row, int column);
  // A background of 8 to 15 is kept as that number less 8, as it shows.
  void setColours(int foreground, int background);
  void setForeground(int foreground);
  void writeText(std::string_view text);
  // The cursor to column 1 of the next row.
  void endLine();

  // The cells drawn since the last call that differ from what the screen shows, each once, in
  // the order first drawn; the screen then counts as showing them.
  const std::vector<CellChange>& takeChanges();
  // Nothing is known any more of what the screen shows (something else wrote to it), so the
  // next changes hold every cell drawn.
  void forget();
  // Something else writes to the screen from where the drawing left the cursor: nothing is
  // known of the screen, and until the next drawing the cursor follows that output. `report`
  // notes bytes of the program's own report written so.
  void handOver();
  bool handedOver() const { return handedOver_; }
  void noteReport(std::string_view bytes);

  // Where the cursor goes when the program ends now, so that a shell's prompt covers nothing:
  // the row below the lowest row drawn (column 1), 0 to leave it where the output after a
  // hand-over left it at the start of a line, or kNextLine when that output ended inside a
  // line (the key prompt).
  static constexpr int kNextLine = -1;
  int endingRow() const;

  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  CellColours colours() const { return colours_; }

 private:
  static constexpr std::size_t kCells = std::size_t{kRows} * kColumns;
  // A cell in one word: its byte, and its colours each plus 1, so that 0 is the starting colour.
  using Packed = std::uint32_t;
  static Packed pack(char byte, CellColours colours);
  static ScreenCell unpack(Packed packed);

  std::array<Packed, kCells> wanted_{};
  std::array<Packed, kCells> shown_{};
  std::array<std::uint64_t, kCells> shownEpoch_{};  // `shown_` holds only while equal to `epoch_`
  std::array<std::uint64_t, kCells> drawnIn_{};     // the present in which the cell was drawn
  std::uint64_t epoch_ = 1;
  std::uint64_t present_ = 1;
  // The cells drawn since the last present, in order: a cell, or kRun with the first cell of a
  // text drawn again where the screen shows it, followed by its length.
  std::vector<std::uint16_t> drawn_;
  static constexpr std::uint16_t kRun = 0x8000;
  // The last text of two or more cells drawn on each row, where it stands and in what colours,
  // and when: a panel's redraw draws its rows' texts again as they stand, and only its
  // markers change, so such a text is known to need nothing without looking at its cells.
  struct RowText {
    int column = 0;  // 0: none known
    std::size_t length = 0;
    Packed colours = 0;
    std::array<char, kColumns> bytes{};
    std::uint64_t epoch = 0;    // in which it was drawn
    std::uint64_t present = 0;  // in which it was last drawn
  };
  // The columns drawn on a row in one present, and the text drawn there again unlooked at.
  struct RowDrawing {
    std::uint64_t present = 0;
    int first = 0;
    int last = 0;
    int againFirst = 0;  // 0: none
    int againLast = 0;
  };
  std::array<RowText, kRows> rowTexts_{};
  std::array<RowDrawing, kRows> rowDrawings_{};
  // The epoch in which this present's first text drawn again was noted, 0 when none was; such
  // a text is looked at cell by cell only when the screen was forgotten since, or one of its
  // cells was drawn once more in the same present.
  std::uint64_t runsEpoch_ = 0;
  bool runDrawnAgain_ = false;
  void noteDrawn(RowDrawing& drawing, int first, int last, bool again);
  std::vector<CellChange> outside_;  // cells drawn outside the model, in order
  std::vector<CellChange> changes_;
  int row_ = 1;
  int column_ = 1;
  CellColours colours_;
  int lowestRow_ = 0;
  bool handedOver_ = false;
  bool lineOpen_ = false;
};

}  // namespace kelvanir
