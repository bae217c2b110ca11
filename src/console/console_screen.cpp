// The screen model behind the consoles' redraws.
#include "console/console_screen.h"

#include <algorithm>
#include <cstddef>

namespace kelvanir {
// Byte in bits 0 to 7, foreground in 8 to 15, background in 16 to 23, so that two cells compare as
// one integer: 'A' in yellow (14) on background 1 packs to 0x020F41, a blank in the starting
// colours to 0x20.
ConsoleScreen::Packed ConsoleScreen::pack(char byte, CellColours colours) {
  return static_cast<Packed>(static_cast<unsigned char>(byte)) |
         static_cast<Packed>((colours.foreground + 1) & 0xFF) << 8 |
         static_cast<Packed>((colours.background + 1) & 0xFF) << 16;
}

ScreenCell ConsoleScreen::unpack(Packed packed) {
  return ScreenCell{static_cast<char>(packed & 0xFF),
                    CellColours{static_cast<int>((packed >> 8) & 0xFF) - 1,
                                static_cast<int>((packed >> 16) & 0xFF) - 1}};
}

void ConsoleScreen::clear() {
  handedOver_ = false;
  wanted_.fill(pack(' ', CellColours{}));
  shown_ = wanted_;
  // Stamped as known, the blanks need no sending; the caller must therefore send the clear itself.
  shownEpoch_.fill(epoch_);
  drawn_.clear();
  outside_.clear();
  rowTexts_.fill(RowText{});
  runsEpoch_ = 0;
  runDrawnAgain_ = false;
  // With `drawn_` emptied, a new present number is needed: a cell still marked as drawn in the old
  // one would not be listed again.
  ++present_;
  row_ = column_ = 1;
  colours_ = CellColours{};
  lowestRow_ = 0;
}

void ConsoleScreen::moveCursor(int row, int column) {
  handedOver_ = false;
  row_ = row;
  column_ = column;
}

void ConsoleScreen::setColours(int foreground, int background) {
  handedOver_ = false;
  // Background 12 is kept as 4. The mask would turn kStartingColour into 7, so the starting
  // background comes back only through `clear`.
  colours_ = CellColours{foreground, background & 7};
}

void ConsoleScreen::setForeground(int foreground) {
  handedOver_ = false;
  colours_.foreground = foreground;
}

void ConsoleScreen::writeText(std::string_view text) {
  handedOver_ = false;
  if (text.empty()) return;
  lowestRow_ = std::max(lowestRow_, row_);
  // The low byte stays zero, so that the loop below can OR in the text's bytes.
  const Packed colours = pack('\0', colours_);
  std::size_t i = 0;
  if (row_ >= 1 && row_ <= kRows && column_ >= 1 && column_ <= kColumns) {
    const std::size_t rowStart = static_cast<std::size_t>(row_ - 1) * kColumns;
    const int first = column_;
    // Five bytes at column 78 end at 80 here, so `whole` is false: three cells enter the model and
    // the other two go to `outside_` as columns 81 and 82.
    const int last = std::min(kColumns, column_ + static_cast<int>(text.size()) - 1);
    const bool whole = last - first + 1 == static_cast<int>(text.size());
    RowText& known = rowTexts_[static_cast<std::size_t>(row_ - 1)];
    RowDrawing& drawing = rowDrawings_[static_cast<std::size_t>(row_ - 1)];
    // The range is one span, gaps included: after columns 1 to 10 and 70 to 79, a text at 30
    // counts as drawn too, which costs a cell-by-cell pass but misses no change.
    const bool drawnThisPresent =
        drawing.present == present_ && drawing.first <= last && first <= drawing.last;
    if (drawnThisPresent && drawing.againFirst != 0 && drawing.againFirst <= last &&
        first <= drawing.againLast) {
      runDrawnAgain_ = true;  // a text drawn again unlooked at is drawn once more
    }
    // The same text in the same place and colours as the row's last, drawn in this epoch and
    // presented since, and nothing of it drawn in this present: the screen shows it as wanted.
    if (whole && text.size() > 1 && !drawnThisPresent && known.column == first &&
        known.length == text.size() && known.colours == colours && known.epoch == epoch_ &&
        known.present < present_ && std::equal(text.begin(), text.end(), known.bytes.begin())) {
      known.present = present_;
      // Cell numbers stay below 2000, which leaves the top bit free for the mark: row 3, column 5
      // is cell 164, stored as 0x80A4.
      drawn_.push_back(static_cast<std::uint16_t>(kRun | (rowStart + first - 1)));
      drawn_.push_back(static_cast<std::uint16_t>(text.size()));
      // The first run's epoch is kept, so a `forget` at any later point before the present shows
      // as a difference.
      if (runsEpoch_ == 0) runsEpoch_ = epoch_;
      noteDrawn(drawing, first, last, true);
      column_ += static_cast<int>(text.size());
      return;
    }
    for (; i < text.size() && column_ <= kColumns; ++i, ++column_) {
      const std::size_t cell = rowStart + static_cast<std::size_t>(column_ - 1);
      wanted_[cell] = colours | static_cast<unsigned char>(text[i]);
      // A cell drawn twice keeps its first place in the list and is sent with its last content.
      if (drawnIn_[cell] != present_) {
        drawnIn_[cell] = present_;
        drawn_.push_back(static_cast<std::uint16_t>(cell));
      }
    }
    noteDrawn(drawing, first, last, false);
    // The row's text is this one; one that this drawing covered even partly is no longer
    // known as drawn.
    if (whole && text.size() > 1) {
      known.column = first;
      known.length = text.size();
      known.colours = colours;
      std::copy(text.begin(), text.end(), known.bytes.begin());
      known.epoch = epoch_;
      known.present = present_;
    } else if (known.column != 0 && known.column <= last &&
               first <= known.column + static_cast<int>(known.length) - 1) {
      // With a known text in columns 10 to 14, a marker at 14 forgets it, while one at 15 leaves
      // it known.
      known.column = 0;
    }
  }
  for (; i < text.size(); ++i, ++column_) {
    outside_.push_back(CellChange{row_, column_, ScreenCell{text[i], colours_}});
  }
}

// Columns left from an earlier present are dropped first; `writeText` must test for overlap before
// calling this, or a text would overlap itself.
void ConsoleScreen::noteDrawn(RowDrawing& drawing, int first, int last, bool again) {
  if (drawing.present != present_) drawing = RowDrawing{present_, first, last, 0, 0};
  drawing.first = std::min(drawing.first, first);
  drawing.last = std::max(drawing.last, last);
  if (!again) return;
  drawing.againFirst = drawing.againFirst == 0 ? first : std::min(drawing.againFirst, first);
  drawing.againLast = std::max(drawing.againLast, last);
}

void ConsoleScreen::endLine() {
  handedOver_ = false;
  ++row_;
  column_ = 1;
}

// The result refers to `changes_` and holds until the next call.
const std::vector<CellChange>& ConsoleScreen::takeChanges() {
  changes_.clear();
  const auto take = [this](std::size_t cell) {
    // A cell from an older epoch is sent even when its content matches, since the screen may have
    // been overwritten.
    if (shownEpoch_[cell] == epoch_ && shown_[cell] == wanted_[cell]) return;
    changes_.push_back(CellChange{static_cast<int>(cell / kColumns) + 1,
                                  static_cast<int>(cell % kColumns) + 1, unpack(wanted_[cell])});
    shown_[cell] = wanted_[cell];
    shownEpoch_[cell] = epoch_;
  };
  // A text drawn again shows what it wants, unless the screen was forgotten since it was drawn
  // or one of its cells was drawn once more; then its cells are taken as every other cell.
  const bool lookAtRuns = runsEpoch_ != 0 && (runsEpoch_ != epoch_ || runDrawnAgain_);
  for (std::size_t at = 0; at < drawn_.size(); ++at) {
    const std::uint16_t entry = drawn_[at];
    if ((entry & kRun) == 0) {
      take(entry);
      continue;
    }
    const std::size_t first = entry & ~kRun;
    // Steps over the length, which would otherwise be read as a cell number.
    const std::size_t length = drawn_[++at];
    if (lookAtRuns) {
      for (std::size_t cell = first; cell < first + length; ++cell) take(cell);
    }
  }
  changes_.insert(changes_.end(), outside_.begin(), outside_.end());
  drawn_.clear();
  outside_.clear();
  runsEpoch_ = 0;
  runDrawnAgain_ = false;
  // Ages the drawing marks of all cells and rows at once, and lets texts drawn so far count as
  // presented.
  ++present_;
  return changes_;
}

// Outdates the shown cells and the known row texts without touching them; `wanted_` stays, but a
// cell is sent again only once it is drawn.
void ConsoleScreen::forget() { ++epoch_; }

void ConsoleScreen::handOver() {
  forget();
  handedOver_ = true;
  lineOpen_ = false;
}

void ConsoleScreen::noteReport(std::string_view bytes) {
  // An empty piece leaves the state as it was, so a report may arrive in several parts.
  if (!bytes.empty()) lineOpen_ = bytes.back() != '\n';
}

int ConsoleScreen::endingRow() const {
  // Any drawing call after a hand-over, even a bare cursor move, brings this rule back: lowest row
  // 23 gives 24, and nothing drawn gives 0.
  if (!handedOver_) return lowestRow_ > 0 ? lowestRow_ + 1 : 0;
  return lineOpen_ ? kNextLine : 0;
}

}  // namespace kelvanir
