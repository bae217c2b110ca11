// Formatting of location codes.
#include "base/location.h"

namespace kelvanir {
namespace {

// Composes a location code in fixed storage: putHex4 writes four digits, highest first, and
// returns the place after them, where locationCode continues.
char* putHex4(char* out, std::uint16_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) *out++ = kDigits[(value >> shift) & 0xF];
  return out;
}

}  // namespace

LocationCode locationCode(Location location) {
  LocationCode code{};
  char* out = putHex4(code.data(), kLocationSegment);
  *out++ = ':';
  // Fills the last of the nine places; no terminating null follows.
  putHex4(out, static_cast<std::uint16_t>(location));
  return code;
}

}  // namespace kelvanir
