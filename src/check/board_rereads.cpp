// Reading the caller log and the record files again, as the run reads them.
#include "check/board_rereads.h"

#include <vector>

#include "bbsdata/caller.h"
#include "bbsdata/conference_record.h"
#include "bbsdata/host_files.h"
#include "bbsdata/supplement.h"
#include "io/record_file.h"
#include "io/text_input.h"

namespace kelvanir {

std::optional<MixedLog> findMixedLog(FileSystem& fs, const Text& path) {
  try {
    TextInput log = openTextInput(fs, path, Location::openCallerLog, Location::readCallerLog);
    if (log.lineEnds() != LineEnds::crLf) return std::nullopt;
    MixedLog mixed;
    for (std::int64_t n = 1; !log.atEndOfText(); ++n) {
      const Text line = log.readTextLine();
      if (mixed.number == 0 && line.find('\n') != Text::npos) {
        mixed.number = n;
        mixed.line = line;
      }
      // The lines as an editor shows them: each LF ends one.
      for (std::size_t start = 0; start <= line.size();) {
        std::size_t end = line.find('\n', start);
        if (end == Text::npos) end = line.size();
        const std::string_view piece = std::string_view(line).substr(start, end - start);
        if (const std::size_t at = piece.find(kLogonText); at != std::string_view::npos) {
          mixed.lastName = callerNameOf(piece, at);
        }
        start = end + 1;
      }
    }
    if (mixed.number == 0) return std::nullopt;
    return mixed;
  } catch (const RunError&) {
    return std::nullopt;
  }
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
  if (length == 0 || size % length == 0) return std::nullopt;
  return SupplementMismatch{size, length, layout.conferenceCount, layout.fileAreaCount};
}

}  // namespace kelvanir
