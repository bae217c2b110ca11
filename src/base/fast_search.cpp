// The searches, sift by sift; a text too short for a sift is searched a place at a time.
#include "base/fast_search.h"

#include <bit>

namespace kelvanir {

// The caller log is searched line by line and the user file field by field, and most places
// agree in neither byte.
std::size_t searchBytes(std::string_view text, std::string_view pattern) {
  return PreparedSearch(pattern).find(text);
}

std::size_t PreparedSearch::findInLongText(std::string_view text) const {
  const std::string_view pattern = pattern_;
  const std::size_t m = pattern.size();
  if (m < 2 || m > text.size()) return text.find(pattern);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t last = text.size() - m;  // the last place where the pattern can begin
  const PatternSift& sift = sift_;
  std::size_t from = 0;
  if (last >= kSiftWidth - 1) {
    // Places `from` to `from` + 15; the last group is moved back to end at `last`, its places
    // already tried masked out.
    const std::size_t lastGroup = last - (kSiftWidth - 1);
    for (unsigned tried = 0;; from += kSiftWidth) {
      if (from > lastGroup) {
        tried = static_cast<unsigned>(from - lastGroup);
        from = lastGroup;
      }
      unsigned candidates = sift.candidates(bytes + from) & ~((1u << tried) - 1);
      for (; candidates != 0; candidates &= candidates - 1) {
        const std::size_t place = from + static_cast<std::size_t>(std::countr_zero(candidates));
        if (sift.standsAt(bytes + place)) return place;
      }
      if (from == lastGroup) return std::string_view::npos;
    }
  }
  for (; from <= last; ++from) {
    if (bytes[from] == static_cast<std::uint8_t>(pattern.front()) &&
        bytes[from + m - 1] == static_cast<std::uint8_t>(pattern.back()) &&
        sift.standsAt(bytes + from)) {
      return from;
    }
  }
  return std::string_view::npos;
}

// Groups of places from the end backwards, then the places left before them one by one.
std::size_t PatternSift::findLast(const std::uint8_t* bytes, std::size_t from,
                                  std::size_t to) const {
  if (to < from || to - from < size_) return std::string_view::npos;
  std::size_t below = to - size_ + 1;  // the places from `from` to below - 1 are left to try
  while (below - from >= kSiftWidth) {
    const std::size_t group = below - kSiftWidth;
    for (unsigned places = candidates(bytes + group); places != 0;) {
      const auto bit = static_cast<unsigned>(31 - std::countl_zero(places));
      if (standsAt(bytes + group + bit)) return group + bit;
      places &= ~(1u << bit);
    }
    below = group;
  }
  while (below-- > from) {
    if (bytes[below] == pattern_[0] && bytes[below + size_ - 1] == pattern_[size_ - 1] &&
        standsAt(bytes + below)) {
      return below;
    }
  }
  return std::string_view::npos;
}

namespace {

constexpr std::uint8_t kCr = 13;
constexpr std::uint8_t kLf = 10;
constexpr std::size_t kLineGroup = 32;

// The state of a scan of CR LF lines between its groups.
struct CrLfScan {
  CrLfLines lines;
  unsigned carry = 0;  // the group before ended in a CR, whose LF is this group's first byte
};

// Takes one group of 32 bytes from `from` by its masks of bytes below 32, CRs and LFs; false
// when the group holds a byte for the text-line rule, and the lines end before it.
inline bool takeLineGroup(CrLfScan& scan, const std::uint8_t* bytes, std::size_t from,
                          unsigned controls, unsigned crs, unsigned lfs, std::size_t longest) {
  const bool lastIsCr = (crs >> (kLineGroup - 1)) != 0;
  if (controls != (crs | lfs) || lfs != ((crs << 1) | scan.carry) ||
      (lastIsCr && bytes[from + kLineGroup] != kLf)) {
    return false;
  }
  if (crs != 0) {
    const std::size_t firstEnd = from + static_cast<std::size_t>(std::countr_zero(crs));
    if (firstEnd - scan.lines.end > longest) return false;
    for (unsigned ends = crs; ends != 0; ends &= ends - 1) ++scan.lines.count;
    scan.lines.end = from + static_cast<std::size_t>(31 - std::countl_zero(crs)) + 2;
  }
  scan.carry = lastIsCr ? 1 : 0;
  return true;
}

// A group's masks from two sifts.
CrLfLines scanCrLfLinesBySifts(const std::uint8_t* bytes, std::size_t from, std::size_t end,
                               std::size_t longest) {
  CrLfScan scan;
  scan.lines.end = from;
  for (; end - from > kLineGroup; from += kLineGroup) {
    const unsigned controls =
        siftControls(bytes + from) | (siftControls(bytes + from + kSiftWidth) << kSiftWidth);
    unsigned crs = 0;
    unsigned lfs = 0;
    if (controls != 0) {
      crs = siftByte(bytes + from, kCr) | (siftByte(bytes + from + kSiftWidth, kCr) << kSiftWidth);
      lfs = siftByte(bytes + from, kLf) | (siftByte(bytes + from + kSiftWidth, kLf) << kSiftWidth);
    }
    if (!takeLineGroup(scan, bytes, from, controls, crs, lfs, longest)) break;
  }
  return scan.lines;
}

#if defined(KELVANIR_SSE2) && (defined(__GNUC__) || defined(__clang__))
#define KELVANIR_AVX2 1
// The same with one AVX2 sift a group.
__attribute__((target("avx2"))) CrLfLines scanCrLfLinesAvx2(const std::uint8_t* bytes,
                                                            std::size_t from, std::size_t end,
                                                            std::size_t longest) {
  CrLfScan scan;
  scan.lines.end = from;
  const __m256i below32 = _mm256_set1_epi8(31);
  const __m256i cr = _mm256_set1_epi8(static_cast<char>(kCr));
  const __m256i lf = _mm256_set1_epi8(static_cast<char>(kLf));
  for (; end - from > kLineGroup; from += kLineGroup) {
    const __m256i group = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + from));
    const auto controls = static_cast<unsigned>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(group, below32), group)));
    unsigned crs = 0;
    unsigned lfs = 0;
    if (controls != 0) {
      crs = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(group, cr)));
      lfs = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(group, lf)));
    }
    if (!takeLineGroup(scan, bytes, from, controls, crs, lfs, longest)) break;
  }
  return scan.lines;
}
#endif

}  // namespace

CrLfLines scanCrLfLines(const std::uint8_t* bytes, std::size_t from, std::size_t end,
                        std::size_t longest) {
#if defined(KELVANIR_AVX2)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return scanCrLfLinesAvx2(bytes, from, end, longest);
#endif
  return scanCrLfLinesBySifts(bytes, from, end, longest);
}

// A line of a caller log is tens of bytes with no control byte but its line end.
std::size_t findControlByte(std::span<const std::uint8_t> bytes, std::size_t from) {
  const std::uint8_t* data = bytes.data();
  const std::size_t end = bytes.size();
  for (; end - from >= kSiftWidth; from += kSiftWidth) {
    const unsigned controls = siftControls(data + from);
    if (controls != 0) return from + static_cast<std::size_t>(std::countr_zero(controls));
  }
  while (from < end && data[from] >= 32) ++from;
  return from;
}

}  // namespace kelvanir
