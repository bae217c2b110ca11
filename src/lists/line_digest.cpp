// Digesting the lines of a list.
#include "lists/line_digest.h"

namespace kelvanir {
namespace {

// A 64-bit hash of one line: FNV-1a, then a final mix so that similar lines spread apart.
std::uint64_t lineHash(std::string_view line) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (const char c : line) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001B3ull;
  }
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
