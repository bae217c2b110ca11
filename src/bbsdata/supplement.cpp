// Reading access flags from USERS.SUP.
#include "bbsdata/supplement.h"

#include <array>

#include "base/record_fields.h"
#include "bbsdata/host_files.h"
#include "io/record_file.h"

namespace kelvanir {

std::int16_t readAccessFlag(FileSystem& fs, const Text& dataDir, const SupplementLayout& layout,
                            std::int64_t r, std::int64_t c) {
  ByteFile file = openByteFile(fs, dataDir + kSupplementName, Location::openSupplement,
                               Location::readSupplement);
  // The record starts at byte position SupplementLength x (r - 1) + 1; for r below 1 that is
  // below 1 and the read reports a bad record number.
  std::int64_t recordOffset = 0;
  std::int64_t position = 0;
  if (__builtin_mul_overflow(layout.recordLength(), r - 1, &recordOffset) ||
      __builtin_add_overflow(recordOffset, r < 1 ? 1 : 10 * c - 7, &position)) {
    // Beyond 2^63 - 1 bytes (a FAREA.DAT of absurd length): past the end of any file.
    file.close();
    return 0;
  }
  std::array<std::uint8_t, 2> flag;
  file.readBytesAt(position, flag);
  file.close();
  return readInt16At(flag, 0);
}

}  // namespace kelvanir
