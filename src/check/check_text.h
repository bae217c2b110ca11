// The text of the check's report: its lines, the warnings gathered for the end, and the way a
// text from the board's files is shown (quoted, control bytes visible, code page 437 names in
// the terminal's characters).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvanir {

class CheckText {
 public:
  // `utf8`: bytes 128 to 255 are shown as their code page 437 characters in UTF-8.
  explicit CheckText(bool utf8) : utf8_(utf8) {}

  // Appends `text` and a LF.
  void line(std::string_view text = {});
  void warn(std::string text) { warnings_.push_back(std::move(text)); }
  bool hasWarnings() const { return !warnings_.empty(); }
  const std::vector<std::string>& warnings() const { return warnings_; }
  const std::string& text() const { return text_; }

  // A text between double quotes, so that leading and trailing blanks show.
  std::string quoted(std::string_view text) const;
  // Control bytes as <1B>, bytes 128 to 255 as code page 437 characters on a UTF-8 terminal.
  std::string shown(std::string_view text) const;

 private:
  bool utf8_;
  std::string text_;
  std::vector<std::string> warnings_;
};

// "1 page", "3 pages".
std::string countText(std::int64_t n, std::string_view one, std::string_view many);

}  // namespace kelvanir
