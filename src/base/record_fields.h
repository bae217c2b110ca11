// Decoding of the fields of the host's binary files: little-endian integers taken straight from
// record bytes, never through a cast of a pointer to a struct or an integer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kelvanir {

// The signed 16-bit field at `offset`, low byte first; `offset` + 2 must lie within `bytes`.
std::int16_t readInt16At(std::span<const std::uint8_t> bytes, std::size_t offset);

}  // namespace kelvanir
