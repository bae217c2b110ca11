// The first-and-last-byte search, sixteen places at a time where SSE2 is there.
#include "base/fast_search.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvanir {

// The caller log is searched line by line and the user file field by field, and most places
// agree in neither byte.
std::size_t searchBytes(std::string_view text, std::string_view pattern) {
  const std::size_t m = pattern.size();
  if (m < 2 || m > text.size()) return text.find(pattern);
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
        if (matchesAt(place)) return place;
      }
      if (from == last - 15) return std::string_view::npos;
    }
  }
#endif
  for (; from <= last; ++from) {
    if (bytes[from] == pattern.front() && bytes[from + m - 1] == pattern.back() &&
        matchesAt(from)) {
      return from;
    }
  }
  return std::string_view::npos;
}

}  // namespace kelvanir
