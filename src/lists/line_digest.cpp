// Digesting the lines of a list.
#include "lists/line_digest.h"

#include <bit>

namespace kelvanir {
namespace {

// Eight bytes of `line` from `at` as one word, the first byte lowest: written out, so that the
// compiler makes it one load.
std::uint64_t wholeWordAt(std::string_view line, std::size_t at) {
  const auto* b = reinterpret_cast<const unsigned char*>(line.data() + at);
  return std::uint64_t{b[0]} | std::uint64_t{b[1]} << 8 | std::uint64_t{b[2]} << 16 |
         std::uint64_t{b[3]} << 24 | std::uint64_t{b[4]} << 32 | std::uint64_t{b[5]} << 40 |
         std::uint64_t{b[6]} << 48 | std::uint64_t{b[7]} << 56;
}

// Up to eight bytes of `line` from `at` as one word, the first byte lowest, NUL past them.
std::uint64_t wordAt(std::string_view line, std::size_t at, std::size_t count) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < count; ++i) {
    word |= static_cast<std::uint64_t>(static_cast<unsigned char>(line[at + i])) << (8 * i);
  }
  return word;
}

// A 64-bit hash of one line, eight bytes at a time (the last ones padded with NUL, the length
// mixed in first), then a final mix so that similar lines spread apart. Lines are hashed when
// a list is written and each time it is read back: tens of thousands a run.
std::uint64_t lineHash(std::string_view line) {
  std::uint64_t h = 0xCBF29CE484222325ull ^ (line.size() * 0x9E3779B97F4A7C15ull);
  const auto mixIn = [&h](std::uint64_t word) {
    h = (h ^ word) * 0xBF58476D1CE4E5B9ull;
    h = std::rotl(h, 31);
  };
  std::size_t at = 0;
  for (; line.size() - at >= 8; at += 8) mixIn(wholeWordAt(line, at));
  if (at < line.size()) mixIn(wordAt(line, at, line.size() - at));
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

}  // namespace

void LineDigest::add(std::string_view line) {
  const std::uint64_t h = lineHash(line);
  ++count;
  sum += h;
  exclusiveOr ^= h;
}

}  // namespace kelvanir
