// What the check learns of a board's files beyond what the dry run's phases took from them: a
// caller log whose lines end in CR LF and in LF alone, from what the caller search found on its
// one pass through the log, and a USERS.SUP whose length does not fit the records that the run
// counts, read again with the run's own readers through the dry run's file system.
#pragma once

#include <cstdint>
#include <optional>

#include "base/text.h"
#include "bbsdata/caller.h"
#include "io/file_system.h"

namespace kelvanir {

struct MixedLog {
  std::int64_t number = 0;  // of the first line, as a run counts them, that holds a LF
  Text line;
  std::optional<Text> lastName;  // the name the log's last logon line gives, as LF ends it
};

// The first line of the caller log that holds a LF although the log has CR LF line ends,
// which a run takes as part of the line, as the caller search that read the log through found
// it (`facts`); nothing when there is none.
std::optional<MixedLog> mixedLogOf(const CallerFacts& facts);

// True when the text at `path` holds no LF before the end of its data (byte 26 or the end of
// the file): its lines end in a CR alone. False when it does, or cannot be read.
bool endsLinesInCrAlone(FileSystem& fs, const Text& path);

struct SupplementMismatch {
  std::int64_t size = 0;          // of USERS.SUP
  std::int64_t recordLength = 0;  // that MCONF.DAT and FAREA.DAT give
  std::int64_t conferenceCount = 0;
  std::int64_t fileAreaCount = 0;
};

// USERS.SUP of `dataDir`, when its length is not a whole number of the records that MCONF.DAT
// and FAREA.DAT give as a run counts them; nothing when it is, or a file cannot be read.
std::optional<SupplementMismatch> findSupplementMismatch(FileSystem& fs, const Text& dataDir);

}  // namespace kelvanir
