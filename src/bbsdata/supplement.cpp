// Reading access flags from USERS.SUP.
#include "bbsdata/supplement.h"

#include <array>

#include "base/record_fields.h"
#include "bbsdata/host_files.h"
#include "io/record_file.h"

namespace kelvanir {

SupplementFile::SupplementFile(FileSystem& fs, const Text& dataDir, const SupplementLayout& layout)
    : layout_(layout),
      reads_(fs, dataDir + kSupplementName, Location::openSupplement, Location::readSupplement) {}

std::int16_t SupplementFile::readAccessFlag(std::int64_t r, std::int64_t c) {
  // The record starts at byte position SupplementLength x (r - 1) + 1; for r below 1 that is
  // below 1 and the read reports a bad record number.
  std::int64_t recordOffset = 0;
  std::int64_t position = 0;
  std::array<std::uint8_t, 2> flag;
  if (__builtin_mul_overflow(layout_.recordLength(), r - 1, &recordOffset) ||
      __builtin_add_overflow(recordOffset, r < 1 ? 1 : 10 * c - 7, &position)) {
    // Beyond 2^63 - 1 bytes (a FAREA.DAT of absurd length): past the end of any file, which
    // is still opened and closed.
    reads_.readBytesAt(1, std::span(flag).first(0));
    return 0;
  }
  reads_.readBytesAt(position, flag);
  return readInt16At(flag, 0);
}

}  // namespace kelvanir
