// The ANSI terminal model for the console tests.
#include "support/ansi_screen.h"

#include <vector>

namespace kelvanir::testing {
namespace {

// Splits at semicolons and stores -1 for an omitted parameter, so "" gives {-1} and "1;;31" gives
// {1, -1, 31}.
std::vector<int> numbers(std::string_view parameters) {
  std::vector<int> values(1, -1);
  for (const char c : parameters) {
    if (c == ';') {
      values.push_back(-1);
    } else {
      values.back() = (values.back() < 0 ? 0 : values.back() * 10) + (c - '0');
    }
  }
  return values;
}

}  // namespace

void AnsiScreen::feed(std::string_view bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // The first byte held in sequence_ tells which kind is open; it outlives the call, so a
    // sequence may be split between two feeds.
    if (!sequence_.empty() && sequence_[0] == '\x1b') {
      sequence_ += c;
      if (sequence_.size() == 2) {
        if (c != '[') {
          unknown += "{ESC " + std::string(1, c) + "}";
          sequence_.clear();
        }
      } else if (byte >= 0x40 && byte <= 0x7e) {
        // Cuts off ESC, "[" and the final byte: ESC[1;31m has 7 bytes, leaving the 4 of "1;31".
        // The view points into sequence_, so clearing has to wait.
        control(c, std::string_view(sequence_).substr(2, sequence_.size() - 3));
        sequence_.clear();
      }
    } else if (!sequence_.empty()) {  // inside a UTF-8 character
      sequence_ += c;
      const auto lead = static_cast<unsigned char>(sequence_[0]);
      // The lead byte fixes the length: 0xE2 means 3 bytes.
      const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      if (sequence_.size() == length) {
        put(sequence_);
        sequence_.clear();
      }
    } else if (c == '\x1b' || (utf8_ && byte >= 0xC0)) {
      sequence_ = c;
    } else if (c == '\r') {
      column_ = 1;
    } else if (c == '\n') {
      lineFeed();
    } else if (c == '\b') {
      if (column_ > 1) --column_;
    } else if (byte < 32 || byte == 127) {
      unknown += "{C0 " + std::to_string(byte) + "}";
    } else {
      put(std::string(1, c));
    }
  }
}

void AnsiScreen::control(char final, std::string_view parameters) {
  const std::vector<int> values = numbers(parameters);
  // Missing, omitted and zero parameters count as 1, so a bare ESC[H goes to the top left.
  const auto value = [&values](std::size_t i) {
    return i < values.size() && values[i] > 0 ? values[i] : 1;
  };
  if (final == 'H') {
    row_ = value(0);
    column_ = value(1);
  } else if (final == 'J' && parameters == "2") {
    for (auto& row : cells_) row.fill(AnsiCell{" ", foreground_, background_});
  } else if (final == 'm') {
    for (const int code : values) {
      // Takes both 0 and the -1 of an omitted code, so ESC[m resets the colours.
      if (code <= 0) {
        foreground_ = 39;
        background_ = 49;
      } else if ((code >= 30 && code <= 37) || code == 39 || (code >= 90 && code <= 97)) {
        foreground_ = code;
      } else if ((code >= 40 && code <= 47) || code == 49) {
        background_ = code;
      } else {
        unknown += "{SGR " + std::to_string(code) + "}";
      }
    }
  } else {
    unknown += "{CSI " + std::string(parameters) + final + "}";
  }
}

void AnsiScreen::put(std::string glyph) {
  // Wrapping waits for the next glyph: after column 80 the cursor stands at 81, and a CR then
  // returns to the same row.
  if (column_ > kColumns) {
    column_ = 1;
    lineFeed();
  }
  // Cursor positioning stores rows unchecked; a glyph below row 25 is dropped but still advances
  // the column.
  if (row_ >= 1 && row_ <= kRows) {
    cells_[row_ - 1][column_ - 1] = AnsiCell{std::move(glyph), foreground_, background_};
  }
  ++column_;
}

void AnsiScreen::lineFeed() {
  if (row_ < kRows) {
    ++row_;
    return;
  }
  for (int row = 1; row < kRows; ++row) cells_[row - 1] = cells_[row];
  // The new bottom row takes the current colours, not the defaults.
  cells_[kRows - 1].fill(AnsiCell{" ", foreground_, background_});
}

}  // namespace kelvanir::testing
