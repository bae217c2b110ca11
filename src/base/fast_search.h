// The fast searches of byte strings: bytes are sifted sixteen places at a time, with SSE2 where
// the processor has it (unless the build asks for the portable code, KELVANIR_PORTABLE), and
// only the places a sift marks are looked at. The two sifts, for control bytes and for the
// places where a pattern may stand, are the only code that differs between the two forms.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#if defined(__SSE2__) && !defined(KELVANIR_PORTABLE)
#define KELVANIR_SSE2 1
#include <emmintrin.h>
#include <immintrin.h>
#endif

namespace kelvanir {

// A sift looks at this many places at once; bit i of its result stands for place i.
constexpr std::size_t kSiftWidth = 16;

// Bit i set where bytes[i] is below 32; reads 16 bytes.
inline unsigned siftControls(const std::uint8_t* bytes) {
#if defined(KELVANIR_SSE2)
  const __m128i group = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  // A byte is at most 31 exactly when the smaller of it and 31 is itself.
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(group, _mm_set1_epi8(31)), group)));
#else
  unsigned controls = 0;
  for (unsigned i = 0; i < kSiftWidth; ++i) controls |= (bytes[i] < 32 ? 1u : 0u) << i;
  return controls;
#endif
}

// Bit i set where bytes[i] is `byte`; reads 16 bytes.
inline unsigned siftByte(const std::uint8_t* bytes, std::uint8_t byte) {
#if defined(KELVANIR_SSE2)
  const __m128i group = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(group, _mm_set1_epi8(static_cast<char>(byte)))));
#else
  unsigned found = 0;
  for (unsigned i = 0; i < kSiftWidth; ++i) found |= (bytes[i] == byte ? 1u : 0u) << i;
  return found;
#endif
}

// The places where a pattern of two bytes or more may stand: its first byte there and its last
// byte where it would end. Only there are the bytes between compared.
class PatternSift {
 public:
  explicit PatternSift(std::string_view pattern)
      : pattern_(reinterpret_cast<const std::uint8_t*>(pattern.data())),
        size_(pattern.size())
#if defined(KELVANIR_SSE2)
        ,
        first_(_mm_set1_epi8(static_cast<char>(pattern_[0]))),
        last_(_mm_set1_epi8(static_cast<char>(pattern_[size_ - 1])))
#endif
  {
  }

  std::size_t size() const { return size_; }

  // Bit i set where bytes[i] is the pattern's first byte and bytes[i + size - 1] its last; reads
  // 15 + size bytes.
  unsigned candidates(const std::uint8_t* bytes) const {
#if defined(KELVANIR_SSE2)
    const __m128i atFirst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const __m128i atLast = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + size_ - 1));
    return static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(atFirst, first_), _mm_cmpeq_epi8(atLast, last_))));
#else
    unsigned found = 0;
    for (unsigned i = 0; i < kSiftWidth; ++i) {
      if (bytes[i] == pattern_[0] && bytes[i + size_ - 1] == pattern_[size_ - 1]) found |= 1u << i;
    }
    return found;
#endif
  }

  // The last place from `from` on where the pattern stands wholly before `to` in `bytes`, or
  // npos when it stands nowhere there.
  std::size_t findLast(const std::uint8_t* bytes, std::size_t from, std::size_t to) const;

  // Whether the pattern stands at `bytes`, a candidate place.
  bool standsAt(const std::uint8_t* bytes) const {
    return std::memcmp(bytes + 1, pattern_ + 1, size_ - 2) == 0;
  }

 private:
  const std::uint8_t* pattern_;
  std::size_t size_;
#if defined(KELVANIR_SSE2)
  __m128i first_;
  __m128i last_;
#endif
};

// A pattern made ready once for many searches (the caller's name in every record of the user
// file). The pattern's bytes must outlive it.
class PreparedSearch {
 public:
  explicit PreparedSearch(std::string_view pattern)
      : pattern_(pattern), sift_(pattern.size() >= 2 ? pattern : std::string_view("  ")) {}
  // The offset, from 0, of the first occurrence of the pattern in `text`, or npos when there
  // is none; an empty pattern is found at 0.
  std::size_t find(std::string_view text) const {
    const std::size_t m = pattern_.size();
    const std::size_t places = m >= 2 && text.size() >= m ? text.size() - m + 1 : 0;
    if (places < kSiftWidth || places > 2 * kSiftWidth) return findInLongText(text);
    // From 16 to 32 places, a name field of the user file: two groups, the second moved back
    // to end at the last place, in one mask.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t back = places - kSiftWidth;
    std::uint32_t found = sift_.candidates(bytes) | (sift_.candidates(bytes + back) << back);
    for (; found != 0; found &= found - 1) {
      const auto place = static_cast<std::size_t>(std::countr_zero(found));
      if (sift_.standsAt(bytes + place)) return place;
    }
    return std::string_view::npos;
  }

 private:
  // Any other text: shorter, longer, or a pattern of fewer than two bytes.
  std::size_t findInLongText(std::string_view text) const;

  std::string_view pattern_;
  PatternSift sift_;
};

// The offset, from 0, of the first occurrence of `pattern` in `text`, or npos when there is
// none; an empty pattern is found at 0.
std::size_t searchBytes(std::string_view text, std::string_view pattern);

// The lines with CR LF line ends from `from` on, in `bytes` up to `end`, that hold no byte below
// 32 but their line end (each CR with its LF right after it) and no more than `longest` bytes:
// where they end (the start of the first line that is not such a line or that `end` cuts,
// leaving a byte or more after it) and how many there are. Taken 32 bytes at a time; with AVX2
// where the processor has it, in one sift a group.
struct CrLfLines {
  std::size_t end = 0;
  std::int64_t count = 0;
};
CrLfLines scanCrLfLines(const std::uint8_t* bytes, std::size_t from, std::size_t end,
                        std::size_t longest);

// The offset of the first byte below 32 in `bytes` at or after `from`, or bytes.size() when
// there is none; `from` is at most bytes.size().
std::size_t findControlByte(std::span<const std::uint8_t> bytes, std::size_t from);

}  // namespace kelvanir
