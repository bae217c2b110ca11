// Texts shown on the sysop's terminal, byte by byte or character by character.
#include "base/shown_text.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/code_page.h"
#include "base/numbers.h"

namespace kelvanir {
namespace {

// The shown form of at most one character: a character of four bytes, or four bytes as "<HH>".
struct Shown {
  std::array<char, 4 * kMostShownPerByte> bytes{};
  std::size_t size = 0;

  void hex(unsigned char byte) {
    bytes[size++] = '<';
    bytes[size++] = hexDigit(byte >> 4);
    bytes[size++] = hexDigit(byte);
    bytes[size++] = '>';
  }
};

bool isControl(unsigned char byte) { return byte < 32 || byte == 127; }

// The shown form of the character or byte of `text` at `at`; moves `at` past what it took.
Shown showNext(std::string_view text, std::size_t& at, TextSource source, OutputCharset output) {
  Shown shown;
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 128 || output != OutputCharset::utf8) {
    ++at;
    if (byte < 128 && !isControl(byte)) {
      shown.bytes[shown.size++] = static_cast<char>(byte);
    } else {
      shown.hex(byte);
    }
    return shown;
  }
  if (source == TextSource::board) {
    ++at;
    shown.size = encodeUtf8(codePage437Character(byte), shown.bytes.data());
    return shown;
  }
  const std::size_t start = at;
  const std::optional<char32_t> c = nextUtf8Character(text, at);
  if (!c) {
    ++at;
    shown.hex(byte);
  } else if (isShownAsItself(*c)) {
    shown.size = at - start;
    std::copy_n(text.begin() + static_cast<std::ptrdiff_t>(start), shown.size, shown.bytes.begin());
  } else {
    for (std::size_t i = start; i < at; ++i) shown.hex(static_cast<unsigned char>(text[i]));
  }
  return shown;
}

}  // namespace

bool isShownAsItself(char32_t c) {
  if (c < 32 || (c >= 127 && c < 0xA0)) return false;
  return !((c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069));
}

std::size_t showText(std::string_view text, TextSource source, OutputCharset output,
                     std::span<char> out) {
  std::size_t written = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Shown shown = showNext(text, at, source, output);
    if (out.size() - written < shown.size) break;
    std::copy_n(shown.bytes.begin(), shown.size,
                out.begin() + static_cast<std::ptrdiff_t>(written));
    written += shown.size;
  }
  return written;
}

std::string shownText(std::string_view text, TextSource source, OutputCharset output) {
  std::string out(text.size() * kMostShownPerByte, '\0');
  out.resize(showText(text, source, output, out));
  return out;
}

}  // namespace kelvanir
