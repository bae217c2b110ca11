// Formatting of location codes.
#include "base/location.h"

#include "base/numbers.h"

namespace kelvanir {
namespace {

char* putHex4(char* out, std::uint16_t value) {
  // The highest digit goes first: 0x0110 is shifted by 12, 8, 4 and 0.
  for (int shift = 12; shift >= 0; shift -= 4) *out++ = hexDigit(value >> shift);
  return out;
}

}  // namespace

// Four digits, the colon and four digits fill all nine places, leaving no terminating null.
LocationCode locationCode(Location location) {
  LocationCode code{};
  char* out = putHex4(code.data(), kLocationSegment);
  *out++ = ':';
  putHex4(out, static_cast<std::uint16_t>(location));
  return code;
}

}  // namespace kelvanir
