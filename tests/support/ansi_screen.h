// A model of an ANSI terminal of 25 rows of 80 columns, fed with the bytes a console writes: the
// cursor position, clear and colour sequences, CR, LF and backspace, and UTF-8 characters.
// Anything else it does not know is kept in `unknown`, so that a test sees it.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kelvanir::testing {

struct AnsiCell {
  std::string glyph = " ";  // the bytes of one character
  int foreground = 39;      // SGR codes; 39 and 49 are the terminal's defaults
  int background = 49;
  friend bool operator==(const AnsiCell&, const AnsiCell&) = default;
};

class AnsiScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  explicit AnsiScreen(bool utf8) : utf8_(utf8) {}
  void feed(std::string_view bytes);

  const AnsiCell& cell(int row, int column) const { return cells_[row - 1][column - 1]; }
  int row() const { return row_; }
  int column() const { return column_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  std::string unknown;

 private:
  void control(char final, std::string_view parameters);
  void put(std::string glyph);
  void lineFeed();

  bool utf8_;
  std::array<std::array<AnsiCell, kColumns>, kRows> cells_{};
  int row_ = 1;
  int column_ = 1;
  int foreground_ = 39;
  int background_ = 49;
  std::string sequence_;  // an escape sequence or a UTF-8 character not yet complete
};

}  // namespace kelvanir::testing
