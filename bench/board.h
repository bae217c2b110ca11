// Synthetic boards for the benchmarks: a KELVAN.CFG and the five host BBS files, generated
// from a few numbers and a fixed seed, so that every run of a benchmark sees the same bytes.
// USERS.SUP and FAREA.DAT are sparse: only the caller's supplement record is written, so a
// board of tens of thousands of users costs almost no disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace kelvanir::bench {

struct BoardShape {
  std::int64_t conferences = 1000;
  std::int64_t networks = 10;     // 0 to 20; network 1 collects the local conferences
  std::int64_t users = 1000;      // the caller is record `callerRecord`
  std::int64_t callerRecord = 0;  // 0: the last user
  std::int64_t logLines = 10000;  // lines of CALLERS.LOG; the caller's logon is near the end
  int supplementPercent = 50;     // share of conferences with SupplementCheck 1
  std::int64_t fileAreas = 50;
  bool sorting = true;

  std::int64_t caller() const { return callerRecord > 0 ? callerRecord : users; }
  std::int64_t supplementLength() const { return 10 * conferences + 2 * fileAreas; }
  // A one-line description, also used to tell whether a board on disk is up to date.
  std::string describe() const;
};

// Writes the board into `directory` (created when missing): KELVAN.CFG at its top, the host
// files in its subfolder BBS, the display screen into the top. Existing files are replaced.
void generateBoard(const std::filesystem::path& directory, const BoardShape& shape);

// Generates the board unless `directory` already holds one of the same shape.
void ensureBoard(const std::filesystem::path& directory, const BoardShape& shape);

}  // namespace kelvanir::bench
