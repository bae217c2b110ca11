// Files of fixed-length records and files read at byte positions. Both are opened with the
// widest access granted and created empty when missing, and only ever read. Bytes beyond the
// end of the file read as NUL; offsets and lengths are 64-bit.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/location.h"
#include "base/text.h"
#include "io/file_system.h"

namespace kelvanir {

class RecordFile {
 public:
  // Read failures are raised at `readAt`. Sequential reads are served from blocks of many
  // records; a block that cannot be read is retried record by record, so that a failure is
  // raised only when the scan reaches the record that cannot be read.
  // Causes name `path`.
  RecordFile(std::unique_ptr<File> file, std::string_view path, std::size_t recordLength,
             Location readAt);
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  // Moving hands the file over; assigning over an open file is never needed.
  RecordFile(RecordFile&&) = default;
  RecordFile& operator=(RecordFile&&) = delete;

  std::uint64_t fileLength();
  // The number of whole records: the file length divided by the record length.
  std::int64_t countRecords();
  // The bytes of record r, padded with NUL past the end of the file; "Bad record number" for
  // r below 1. The span stays valid until the next call.
  std::span<const std::uint8_t> readRecord(std::int64_t r);
  void close();

 private:
  std::unique_ptr<File> file_;
  std::string path_;
  std::size_t recordLength_;
  Location readAt_;
  std::vector<std::uint8_t> block_;
  std::int64_t blockFirst_ = 0;  // record number of the block's first record, 0 when empty
  std::int64_t blockRecords_ = 0;
};

class ByteFile {
 public:
  ByteFile(std::unique_ptr<File> file, std::string_view path, Location readAt);
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;
  // Moving hands the file over; assigning over an open file is never needed.
  ByteFile(ByteFile&&) = default;
  ByteFile& operator=(ByteFile&&) = delete;

  // Fills `out` with the bytes from 1-based position p, NUL past the end; "Bad record number"
  // for p below 1.
  void readBytesAt(std::int64_t p, std::span<std::uint8_t> out);
  void close();

 private:
  std::unique_ptr<File> file_;
  std::string path_;
  Location readAt_;
};

// A byte file opened for every read and closed after it, as USERS.SUP is for each access
// flag: each read opens it as openByteFile does (created empty when missing), reads and closes
// it. Its path is checked for a bad file name at the first open only, since it never changes.
class ByteFileReads {
 public:
  ByteFileReads(FileSystem& fs, std::string_view path, Location openAt, Location readAt)
      : fs_(fs), path_(path), openAt_(openAt), readAt_(readAt) {}

  // Fills `out` as ByteFile::readBytesAt does, the file opened before and closed after.
  void readBytesAt(std::int64_t p, std::span<std::uint8_t> out);

 private:
  FileSystem& fs_;
  std::string path_;
  Location openAt_;
  Location readAt_;
  bool nameChecked_ = false;
};

RecordFile openRecordFile(FileSystem& fs, std::string_view path, std::size_t recordLength,
                          Location openAt, Location readAt);
ByteFile openByteFile(FileSystem& fs, std::string_view path, Location openAt, Location readAt);

}  // namespace kelvanir
