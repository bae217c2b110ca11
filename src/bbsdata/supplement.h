// USERS.SUP: one SupplementRecord per user, in user record order, each
// SupplementLength = 10 x ConferenceCount + 2 x FileAreaCount bytes. Within a record, the
// 10-byte slot of conference c starts at 10 x (c - 1); its int16 at slot offset 2 is the
// user's AccessFlag (0: the user may not see a conference that asks for the check). Bytes past
// the end of the file read as NUL. Offsets are 64-bit, so large boards need no length limit.
#pragma once

#include <cstdint>

#include "base/text.h"
#include "io/file_system.h"
#include "io/record_file.h"

namespace kelvanir {

struct SupplementLayout {
  std::int64_t conferenceCount = 0;
  std::int64_t fileAreaCount = 0;
  std::int64_t recordLength() const { return 10 * conferenceCount + 2 * fileAreaCount; }
};

// USERS.SUP in `dataDir` for a conference scan: opened, created empty when missing, read and
// closed again for every flag, as the host BBS expects of a program that reads it; the path is
// joined once for all of them.
class SupplementFile {
 public:
  SupplementFile(FileSystem& fs, const Text& dataDir, const SupplementLayout& layout);

  // The AccessFlag of user r (r >= 1) for conference c. Only the two bytes of the flag are
  // read. A user number below 1 is "Bad record number".
  std::int16_t readAccessFlag(std::int64_t r, std::int64_t c);

 private:
  SupplementLayout layout_;
  ByteFileReads reads_;
};

}  // namespace kelvanir
