// Formatting of location codes.
#include "base/location.h"

namespace kelvanir {
namespace {

void appendHex4(std::string& out, std::uint16_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kDigits[(value >> shift) & 0xF]);
}

}  // namespace

std::string locationCode(Location location) {
  std::string code;
  appendHex4(code, kLocationSegment);
  code.push_back(':');
  appendHex4(code, static_cast<std::uint16_t>(location));
  return code;
}

}  // namespace kelvanir
