// Text operations on byte strings. A text is 0 to 32,767 bytes, positions count from 1, and no
// operation converts character sets. An operation given a negative count ends the run with
// "Illegal function call", raised at the caller's location.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/fast_search.h"
#include "base/location.h"

namespace kelvanir {

using Text = std::string;

constexpr std::int64_t kMaxTextLength = 32767;

// Raises "Illegal function call" at `at` when `text` is longer than 32,767 bytes, as a join
// producing it would have; `what` names the text for the cause.
void checkTextLength(std::string_view text, Location at, std::string_view what);

// 1-based position of the first occurrence of `pattern`, 0 when there is none. An empty text
// gives 0 for every pattern; an empty pattern in a non-empty text gives 1.
std::int64_t findText(std::string_view text, std::string_view pattern);
// The same with the pattern made ready once, for a search repeated over many texts (every name
// field of the user file).
inline std::int64_t findText(std::string_view text, const PreparedSearch& pattern) {
  if (text.empty()) return 0;
  const std::size_t found = pattern.find(text);
  return found == std::string_view::npos ? 0 : static_cast<std::int64_t>(found) + 1;
}

Text leftText(std::string_view text, std::int64_t n, Location at);
Text blanks(std::int64_t n, Location at);
Text repeatByte(std::int64_t n, std::uint8_t byte, Location at);

// Only a to z change; every other byte, 128 to 255 included, stays.
Text capitals(std::string_view text);
// True when `text` in capitals is `capitalsText`; allocates nothing.
bool equalsInCapitals(std::string_view text, std::string_view capitalsText);
// Only blanks (byte 32) are removed.
Text trimLeft(std::string_view text);
Text trimRight(std::string_view text);

}  // namespace kelvanir
