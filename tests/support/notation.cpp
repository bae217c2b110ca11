// Decoding the expected-output notation.
#include "support/notation.h"

#include <cctype>
#include <sstream>

#include "support/temp_dir.h"

namespace kelvanir::testing {
namespace {

// Turns the hand-written notation into the bytes a test expects, and describes where two byte
// strings part. decodeNotation cuts the text into lines, decodeLine walks a line, and decodeToken
// gets what stands between a pair of braces. The decoders append to a shared output string, and a
// token that is refused leaves it untouched, so that its text can then be copied literally.
bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool decodeToken(std::string_view token, std::string& out) {
  if (allDigits(token)) {
    out.append(std::stoul(std::string(token)), ' ');
    return true;
  }
  if (token.size() > 1 && token[0] == '=' && allDigits(token.substr(1))) {
    out.append(std::stoul(std::string(token.substr(1))), '\xCD');
    return true;
  }
  if (token == "|") {
    out.push_back('\xB3');
    return true;
  }
  if (token.size() == 3 && token[0] == 'x' && std::isxdigit(static_cast<unsigned char>(token[1])) &&
      std::isxdigit(static_cast<unsigned char>(token[2]))) {
    out.push_back(static_cast<char>(std::stoul(std::string(token.substr(1)), nullptr, 16)));
    return true;
  }
  return false;
}

std::string decodeLine(std::string_view line) {
  std::string out;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == '{') {
      const std::size_t close = line.find('}', i + 1);
      if (close != std::string_view::npos && decodeToken(line.substr(i + 1, close - i - 1), out)) {
        i = close + 1;
        continue;
      }
    }
    // Also reached by a brace that opens no known token. Only that one byte is copied, so a token
    // further on is still found: "{a{3}" gives "{a" and three blanks.
    out.push_back(line[i++]);
  }
  return out;
}

}  // namespace

std::string decodeNotation(std::string_view notation) {
  std::string out;
  std::size_t start = 0;
  while (start < notation.size()) {
    std::size_t end = notation.find('\n', start);
    if (end == std::string_view::npos) end = notation.size();
    std::string_view line = notation.substr(start, end - start);
    // Lets a notation file saved with CR LF line ends decode the same as one with LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;
    // The mark counts only as the last line; earlier it is ordinary text. "AB", then the mark,
    // first gives "AB" with CR LF, and the resize cuts those two bytes off again.
    if (line == "{no line end}" && start >= notation.size()) {
      if (out.size() >= 2) out.resize(out.size() - 2);
      break;
    }
    out += decodeLine(line);
    out += "\r\n";
  }
  return out;
}

std::string decodeNotationFile(const std::filesystem::path& path) {
  return decodeNotation(readFile(path));
}

std::string firstDifference(std::string_view expected, std::string_view actual) {
  if (expected == actual) return "";
  std::size_t offset = 0;
  // When one string is the start of the other, the loop stops at the shorter length: "abc" against
  // "abcd" differs at offset 3.
  while (offset < expected.size() && offset < actual.size() && expected[offset] == actual[offset]) {
    ++offset;
  }
  const auto show = [offset](std::string_view bytes) {
    std::ostringstream text;
    const std::size_t from = offset >= 16 ? offset - 16 : 0;
    // Shows up to 16 bytes on either side of the offset: for offset 20, bytes 4 to 35.
    for (std::size_t i = from; i < bytes.size() && i < offset + 16; ++i) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b >= 32 && b < 127)
        text << static_cast<char>(b);
      else
        text << "\\x" << std::hex << static_cast<int>(b) << std::dec;
      // The mark follows the last byte that agrees, so a difference at offset 0 shows none.
      if (i + 1 == offset) text << " >>";
    }
    return text.str();
  };
  std::ostringstream message;
  message << "first difference at offset " << offset << " (expected length " << expected.size()
          << ", actual " << actual.size() << ")\n  expected: " << show(expected)
          << "\n  actual:   " << show(actual);
  return message.str();
}

}  // namespace kelvanir::testing
