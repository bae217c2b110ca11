// The text of the check's report: its lines, the warnings gathered for the end, and the way a
// text from the board's files is shown (quoted, as showText shows it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/shown_text.h"

namespace kelvanir {

class CheckText {
 public:
  // `utf8`: the report goes to an output that shows UTF-8.
  explicit CheckText(bool utf8) : output_(utf8 ? OutputCharset::utf8 : OutputCharset::other) {}

  // Appends `text` and a LF.
  void line(std::string_view text = {});
  void warn(std::string text) { warnings_.push_back(std::move(text)); }
  bool hasWarnings() const { return !warnings_.empty(); }
  const std::vector<std::string>& warnings() const { return warnings_; }
  const std::string& text() const { return text_; }

  // A text between double quotes, so that leading and trailing blanks show.
  std::string quoted(std::string_view text) const;
  // A text of the board as showText shows it: control bytes as <1B>, bytes 128 to 255 as code
  // page 437 characters on a UTF-8 output and as <HH> elsewhere.
  std::string shown(std::string_view text) const;
  // A text of the system (its messages, a path it resolved) as showText shows it: control
  // bytes as <1B>, valid UTF-8 as itself on a UTF-8 output.
  std::string shownSystem(std::string_view text) const;
  OutputCharset output() const { return output_; }

 private:
  OutputCharset output_;
  std::string text_;
  std::vector<std::string> warnings_;
};

// True when `text` holds bytes from 128 and each of them is part of a UTF-8 character: text
// written by a UTF-8 editor, which a terminal that shows code page 437 turns into other
// characters.
bool readsAsUtf8(std::string_view text);

// "1 page", "3 pages".
std::string countText(std::int64_t n, std::string_view one, std::string_view many);

}  // namespace kelvanir
