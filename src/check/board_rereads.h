// What the check learns by reading a board's files again after the dry run, with the run's own
// readers and through the dry run's file system: a caller log whose lines end in CR LF and in
// LF alone, and a USERS.SUP whose length does not fit the records that the run counts.
#pragma once

#include <cstdint>
#include <optional>

#include "base/text.h"
#include "io/file_system.h"

namespace kelvanir {

struct MixedLog {
  std::int64_t number = 0;  // of the first line, as a run counts them, that holds a LF
  Text line;
  std::optional<Text> lastName;  // the name the log's last logon line gives, as LF ends it
};

// The first line of the caller log at `path` that holds a LF although the log has CR LF line
// ends, which a run takes as part of the line; nothing when there is none, or the log cannot
// be read.
std::optional<MixedLog> findMixedLog(FileSystem& fs, const Text& path);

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
