// Text operations with the edge behaviour every part of the program relies on.
#include "base/text.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/run_error.h"

namespace kelvanir {
namespace {

void requireCount(std::int64_t n, Location at) {
  if (n < 0) throw RunError(ErrorKind::illegalFunctionCall, at);
}

std::size_t clampCount(std::string_view text, std::int64_t n) {
  return static_cast<std::size_t>(
      std::min<std::int64_t>(n, static_cast<std::int64_t>(text.size())));
}

}  // namespace

void checkTextLength(std::string_view text, Location at) {
  if (static_cast<std::int64_t>(text.size()) > kMaxTextLength) {
    throw RunError(ErrorKind::illegalFunctionCall, at);
  }
}

// The pattern's first and last bytes are compared at sixteen places at once, and only where both
// agree are the bytes between compared: the caller log is searched line by line and the user
// file field by field, and most places agree in neither byte.
std::int64_t findText(std::string_view text, std::string_view pattern) {
  if (text.empty()) return 0;
  const std::size_t m = pattern.size();
  if (m < 2 || m > text.size()) {
    const std::size_t found = text.find(pattern);
    return found == std::string_view::npos ? 0 : static_cast<std::int64_t>(found) + 1;
  }
  const char* bytes = text.data();
  const std::size_t last = text.size() - m;  // the last place where the pattern can begin
  const auto matchesAt = [&](std::size_t at) {
    return std::memcmp(bytes + at + 1, pattern.data() + 1, m - 2) == 0;
  };
  std::size_t from = 0;
#if defined(__SSE2__)
  if (last >= 15) {
    const __m128i first = _mm_set1_epi8(pattern.front());
    const __m128i final = _mm_set1_epi8(pattern.back());
    // Places `from` to `from` + 15; the last group is moved back to end at `last`, its places
    // already tried masked out.
    for (unsigned tried = 0;; from += 16) {
      if (from > last - 15) {
        tried = static_cast<unsigned>(from - (last - 15));
        from = last - 15;
      }
      const auto* at = reinterpret_cast<const __m128i*>(bytes + from);
      const auto* atFinal = reinterpret_cast<const __m128i*>(bytes + from + m - 1);
      auto candidates = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(at), first),
                                          _mm_cmpeq_epi8(_mm_loadu_si128(atFinal), final))));
      candidates &= ~((1u << tried) - 1);
      for (; candidates != 0; candidates &= candidates - 1) {
        const std::size_t place = from + static_cast<std::size_t>(std::countr_zero(candidates));
        if (matchesAt(place)) return static_cast<std::int64_t>(place) + 1;
      }
      if (from == last - 15) return 0;
    }
  }
#endif
  for (; from <= last; ++from) {
    if (bytes[from] == pattern.front() && bytes[from + m - 1] == pattern.back() &&
        matchesAt(from)) {
      return static_cast<std::int64_t>(from) + 1;
    }
  }
  return 0;
}

Text leftText(std::string_view text, std::int64_t n, Location at) {
  requireCount(n, at);
  return Text(text.substr(0, clampCount(text, n)));
}

Text rightText(std::string_view text, std::int64_t n, Location at) {
  requireCount(n, at);
  const std::size_t count = clampCount(text, n);
  return Text(text.substr(text.size() - count));
}

Text midText(std::string_view text, std::int64_t start, std::int64_t n, Location at) {
  if (start < 1) throw RunError(ErrorKind::illegalFunctionCall, at);
  requireCount(n, at);
  if (start > static_cast<std::int64_t>(text.size())) return Text();
  return Text(text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(n)));
}

Text blanks(std::int64_t n, Location at) { return repeatByte(n, ' ', at); }

Text repeatByte(std::int64_t n, std::uint8_t byte, Location at) {
  requireCount(n, at);
  if (n > kMaxTextLength) throw RunError(ErrorKind::illegalFunctionCall, at);
  return Text(static_cast<std::size_t>(n), static_cast<char>(byte));
}

Text capitals(std::string_view text) {
  Text result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

Text trimLeft(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? Text() : Text(text.substr(first));
}

Text trimRight(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? Text() : Text(text.substr(0, last + 1));
}

std::int16_t readInt16At(std::span<const std::uint8_t> bytes, std::size_t offset) {
  const auto value = static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
  return static_cast<std::int16_t>(value);
}

}  // namespace kelvanir
