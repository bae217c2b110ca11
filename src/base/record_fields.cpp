// Little-endian field decoding.
#include "base/record_fields.h"

namespace kelvanir {

// Joins two bytes, low byte first, into a signed value: FE FF gives -2.
std::int16_t readInt16At(std::span<const std::uint8_t> bytes, std::size_t offset) {
  const auto value = static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
  return static_cast<std::int16_t>(value);
}

}  // namespace kelvanir
