// Lines of the report and texts from the board's files shown in them.
#include "check/check_text.h"

#include "base/code_page.h"
#include "base/numbers.h"

namespace kelvanir {

// Builds the report as one string of LF-ended lines and makes text from the board's files
// printable, with quoted() wrapping what shown() returns.
void CheckText::line(std::string_view text) {
  text_ += text;
  text_ += '\n';
}

std::string CheckText::quoted(std::string_view text) const { return "\"" + shown(text) + "\""; }

std::string CheckText::shown(std::string_view text) const {
  std::string out;
  for (const char c : text) {
    // Where char is signed, bytes from 128 up would be negative and pass the test for control
    // bytes without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += '<';
      // High digit first: ESC is 27, so 27 >> 4 gives 1 and 27 & 15 gives 11, shown as <1B>.
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
      out += '>';
    } else if (utf8_) {
      appendCodePage437(out, byte);
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string countText(std::int64_t n, std::string_view one, std::string_view many) {
  return decimalText(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace kelvanir
