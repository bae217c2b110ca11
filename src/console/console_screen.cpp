// The screen model behind the consoles' redraws.
#include "console/console_screen.h"

#include <algorithm>
#include <cstddef>

namespace kelvanir {
// Drawing calls write packed cells to a wanted grid and list each touched cell once; takeChanges
// compares those with the shown grid and returns the ones that differ, recording them as shown.
// Raising present_ voids the drawn marks, and raising epoch_ voids the shown grid, without a pass
// over the cells. Drawing also ends a hand-over, which endingRow consults.
ConsoleScreen::Packed ConsoleScreen::pack(char byte, CellColours colours) {
  // The unsigned cast keeps bytes above 127 from sign-extending into the colour bits. Byte 254 in
  // colours 14 on 1 packs to 0x020FFE.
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
  shownEpoch_.fill(epoch_);
  drawn_.clear();
  outside_.clear();
  // The list was just emptied, so the old marks must lapse too, or a cell drawn before the clear
  // would not be listed again.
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
  // The zero byte leaves the low bits free for each character.
  const Packed colours = pack('\0', colours_);
  std::size_t i = 0;
  if (row_ >= 1 && row_ <= kRows && column_ >= 1) {
    const std::size_t rowStart = static_cast<std::size_t>(row_ - 1) * kColumns;
    for (; i < text.size() && column_ <= kColumns; ++i, ++column_) {
      const std::size_t cell = rowStart + static_cast<std::size_t>(column_ - 1);
      wanted_[cell] = colours | static_cast<unsigned char>(text[i]);
      if (drawnIn_[cell] != present_) {
        drawnIn_[cell] = present_;
        drawn_.push_back(static_cast<std::uint16_t>(cell));
      }
    }
  }
  // Takes what the grid could not: four characters from column 79 leave two here, at columns 81
  // and 82.
  for (; i < text.size(); ++i, ++column_) {
    outside_.push_back(CellChange{row_, column_, ScreenCell{text[i], colours_}});
  }
}

void ConsoleScreen::endLine() {
  handedOver_ = false;
  ++row_;
  column_ = 1;
}

const std::vector<CellChange>& ConsoleScreen::takeChanges() {
  changes_.clear();
  for (const std::uint16_t cell : drawn_) {
    // A cell drawn over and then put back costs nothing, provided its shown value is from the
    // current epoch.
    if (shownEpoch_[cell] == epoch_ && shown_[cell] == wanted_[cell]) continue;
    changes_.push_back(CellChange{static_cast<int>(cell / kColumns) + 1,
                                  static_cast<int>(cell % kColumns) + 1, unpack(wanted_[cell])});
    shown_[cell] = wanted_[cell];
    shownEpoch_[cell] = epoch_;
  }
  changes_.insert(changes_.end(), outside_.begin(), outside_.end());
  drawn_.clear();
  outside_.clear();
  ++present_;
  return changes_;
}

void ConsoleScreen::forget() { ++epoch_; }

void ConsoleScreen::handOver() {
  forget();
  handedOver_ = true;
  lineOpen_ = false;
}

void ConsoleScreen::noteReport(std::string_view bytes) {
  // Empty bytes leave the line state as it was.
  if (!bytes.empty()) lineOpen_ = bytes.back() != '\n';
}

int ConsoleScreen::endingRow() const {
  if (!handedOver_) return lowestRow_ > 0 ? lowestRow_ + 1 : 0;
  return lineOpen_ ? kNextLine : 0;
}

}  // namespace kelvanir
