// A caller log with mixed line ends, and reading the record files again as the run reads them.
#include "check/board_rereads.h"

#include <vector>

#include "bbsdata/caller.h"
#include "bbsdata/conference_record.h"
#include "bbsdata/host_files.h"
#include "bbsdata/supplement.h"
#include "io/record_file.h"

namespace kelvanir {

std::optional<MixedLog> mixedLogOf(const CallerFacts& facts) {
  if (facts.lfLineNumber == 0) return std::nullopt;
  MixedLog mixed;
  mixed.number = facts.lfLineNumber;
  mixed.line = facts.lfLine;
  // The lines as an editor shows them, each LF ending one: the last of them that holds a logon
  // lies in the last line that holds one as a run reads the log, as no LF is part of a logon.
  const std::string_view line = facts.logLine;
  for (std::size_t start = 0; facts.logLineNumber > 0 && start <= line.size();) {
    std::size_t end = line.find('\n', start);
    if (end == std::string_view::npos) end = line.size();
    const std::string_view piece = line.substr(start, end - start);
    if (const std::size_t at = piece.find(kLogonText); at != std::string_view::npos) {
      mixed.lastName = callerNameOf(piece, at);
    }
    start = end + 1;
  }
  return mixed;
}

bool endsLinesInCrAlone(FileSystem& fs, const Text& path) {
  IoResult<std::unique_ptr<File>> opened = fs.open(path, OpenWay::inspect);
  if (!opened.ok()) return false;
  std::vector<std::uint8_t> block(kDefaultReadBlock);
  bool sawCr = false;
  bool sawLf = false;
  bool ended = false;
  for (std::uint64_t offset = 0; !ended && !sawLf;) {
    const IoResult<std::size_t> read = opened.value->readAt(offset, block);
    if (!read.ok()) sawLf = true;  // unreadable: nothing to say of it
    for (std::size_t i = 0; read.ok() && i < read.value && !ended && !sawLf; ++i) {
      ended = block[i] == TextInput::kEndOfDataByte;
      sawLf = block[i] == '\n';
      sawCr = sawCr || block[i] == '\r';
    }
    ended = ended || !read.ok() || read.value < block.size();
    offset += read.value;
  }
  (void)opened.value->close();
  return sawCr && !sawLf;
}

std::optional<SupplementMismatch> findSupplementMismatch(FileSystem& fs, const Text& dataDir) {
  const EntryFacts supplement = fs.describe(dataDir + kSupplementName);
  // A missing or empty USERS.SUP holds no flags that could be out of place.
  if (supplement.type != EntryType::regularFile || supplement.size == 0) return std::nullopt;
  SupplementLayout layout;
  try {
    RecordFile areas = openRecordFile(fs, dataDir + kFileAreasName, kFileAreaRecordLength,
                                      Location::openFileAreas, Location::openFileAreas);
    layout.fileAreaCount = areas.countRecords();
    RecordFile conferences = openRecordFile(fs, dataDir + kConferencesName, kConferenceRecordLength,
                                            Location::openConferences, Location::readConferences);
    layout.conferenceCount = conferences.countRecords();
  } catch (const RunError&) {
    return std::nullopt;
  }
  const std::int64_t length = layout.recordLength();
  const auto size = static_cast<std::int64_t>(supplement.size);
  // The length is tested first, since a remainder by 0 is undefined. 3 conferences and 5 file
  // areas give 10 x 3 + 2 x 5 = 40 bytes: a size of 120 fits, a size of 100 leaves 20 over.
  if (length == 0 || size % length == 0) return std::nullopt;
  return SupplementMismatch{size, length, layout.conferenceCount, layout.fileAreaCount};
}

}  // namespace kelvanir
