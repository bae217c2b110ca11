// Text operations with the edge behaviour every part of the program relies on.
#include "base/text.h"

#include <algorithm>

#include "base/fast_search.h"
#include "base/numbers.h"
#include "base/run_error.h"

namespace kelvanir {
namespace {

// Cuts, fills, searches, capitalizes and trims byte strings, returning new texts and leaving the
// input as it was. The operations that take a count pass it through requireCount first, which
// raises the error at the caller's location, and only then convert it to an unsigned size.
void requireCount(std::int64_t n, Location at) {
  if (n < 0) {
    throw RunError(ErrorKind::illegalFunctionCall, at,
                   ErrorCause{"a part of a text was asked for with a length below 0"});
  }
}

// Needs n of 0 or more, since a negative one would become a huge size; 10 on a text of 3 bytes
// gives 3.
std::size_t clampCount(std::string_view text, std::int64_t n) {
  return static_cast<std::size_t>(
      std::min<std::int64_t>(n, static_cast<std::int64_t>(text.size())));
}

char capitalOf(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

void checkTextLength(std::string_view text, Location at, std::string_view what) {
  if (static_cast<std::int64_t>(text.size()) > kMaxTextLength) {
    throw RunError(
        ErrorKind::illegalFunctionCall, at,
        ErrorCause{what, " would be ", decimalText(static_cast<std::int64_t>(text.size())),
                   " bytes long, more than 32,767"});
  }
}

std::int64_t findText(std::string_view text, std::string_view pattern) {
  return findText(text, PreparedSearch(pattern));
}

Text leftText(std::string_view text, std::int64_t n, Location at) {
  requireCount(n, at);
  return Text(text.substr(0, clampCount(text, n)));
}

Text blanks(std::int64_t n, Location at) { return repeatByte(n, ' ', at); }

Text repeatByte(std::int64_t n, std::uint8_t byte, Location at) {
  requireCount(n, at);
  // Tested before the string is built, so an oversized count raises this error instead of
  // attempting the allocation.
  if (n > kMaxTextLength) {
    throw RunError(
        ErrorKind::illegalFunctionCall, at,
        ErrorCause{"a text of ", decimalText(n), " bytes was asked for, more than 32,767"});
  }
  return Text(static_cast<std::size_t>(n), static_cast<char>(byte));
}

Text capitals(std::string_view text) {
  Text result(text);
  for (char& c : result) c = capitalOf(c);
  return result;
}

bool equalsInCapitals(std::string_view text, std::string_view capitalsText) {
  if (text.size() != capitalsText.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only `text` is converted, so a small letter a to z in capitalsText matches nothing.
    if (capitalOf(text[i]) != capitalsText[i]) return false;
  }
  return true;
}

Text trimLeft(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  // A text that is empty or all blanks gives npos, and substr would throw std::out_of_range for
  // it.
  return first == std::string_view::npos ? Text() : Text(text.substr(first));
}

Text trimRight(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  // `last` is an index, so the length is one more: "AB" and two blanks give last 1 and keep 2
  // bytes.
  return last == std::string_view::npos ? Text() : Text(text.substr(0, last + 1));
}

}  // namespace kelvanir
