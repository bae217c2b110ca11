// Lines of the report and texts from the board's files shown in them.
#include "check/check_text.h"

#include "base/code_page.h"
#include "base/numbers.h"

namespace kelvanir {

// Gathers the report's text line by line and turns texts from the board or the system into a form
// the output can show.
void CheckText::line(std::string_view text) {
  text_ += text;
  text_ += '\n';
}

std::string CheckText::quoted(std::string_view text) const { return "\"" + shown(text) + "\""; }

std::string CheckText::shown(std::string_view text) const {
  return shownText(text, TextSource::board, output_);
}

std::string CheckText::shownSystem(std::string_view text) const {
  return shownText(text, TextSource::system, output_);
}

bool readsAsUtf8(std::string_view text) {
  bool high = false;
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 128) {
      ++at;
      continue;
    }
    // Success must move at past the character, as the loop has no step of its own. Plain ASCII
    // leaves high false, so it does not count as UTF-8.
    if (!nextUtf8Character(text, at)) return false;
    high = true;
  }
  return high;
}

std::string countText(std::int64_t n, std::string_view one, std::string_view many) {
  return decimalText(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace kelvanir
