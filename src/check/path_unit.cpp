// What systemd takes of a path, and the drop-in.
#include "check/path_unit.h"

#include "base/code_page.h"
#include "base/shown_text.h"

namespace kelvanir {

std::optional<std::string> pathUnitRefusal(std::string_view path) {
  // nextUtf8Character moves `at` past what it read, so the loop has no step of its own, and
  // `start` marks where the character began.
  for (std::size_t at = 0; at < path.size();) {
    const std::size_t start = at;
    const std::optional<char32_t> c = nextUtf8Character(path, at);
    if (!c) {
      return "holds the byte " +
             shownText(path.substr(start, 1), TextSource::system, OutputCharset::other) +
             ", which is no part of a UTF-8 character";
    }
    if (isShownAsItself(*c)) continue;
    const std::string shown =
        shownText(path.substr(start, at - start), TextSource::system, OutputCharset::other);
    // The order of the tests matters: 0x7F is also below 0xA0, so it must be caught before the C1
    // test. U+0085 passes this line and is named by the next.
    if (*c < 0x20 || *c == 0x7F) return "holds the control byte " + shown;
    if (*c < 0xA0) return "holds the C1 control " + shown;
    return "holds the bidirectional control " + shown;
  }
  return std::nullopt;
}

std::string unitFilePath(std::string_view path) {
  std::string written;
  for (const char c : path) {
    written += c;
    if (c == '%') written += '%';
  }
  return written;
}

// The empty PathChanged= clears the paths set before it; without it systemd would watch those as
// well. `log` is not checked here, so pathUnitRefusal has to be asked first.
std::string pathUnitDropIn(std::string_view log) {
  return "[Path]\nPathChanged=\nPathChanged=" + unitFilePath(log) + "\n";
}

}  // namespace kelvanir
