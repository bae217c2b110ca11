// Record and byte files with NUL padding past the end.
#include "io/record_file.h"

#include <algorithm>

#include "base/numbers.h"
#include "base/run_error.h"
#include "io/files.h"

namespace kelvanir {
namespace {

constexpr std::size_t kBlockBytes = 64 * 1024;

// Reads exactly out.size() bytes at `offset`, padding with NUL past the end of the file.
Failure readPadded(File& file, std::uint64_t offset, std::span<std::uint8_t> out) {
  const auto read = file.readAt(offset, out);
  if (!read.ok()) return read.failure;
  // A short read is not a failure: the bytes it did not reach are overwritten, so nothing left
  // from an earlier block shows through.
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(read.value), out.end(), std::uint8_t{0});
  return ErrorKind::none;
}

// "<path> record 0: records are numbered from 1".
ErrorCause badPositionCause(std::string_view path, std::string_view what, std::int64_t number) {
  const Text shown = decimalText(number);
  return contentCause(path, ErrorCause{what, " ", shown}.text(),
                      ErrorCause{what, "s are numbered from 1"}.text());
}

}  // namespace

RecordFile::RecordFile(std::unique_ptr<File> file, std::string_view path, std::size_t recordLength,
                       Location readAt)
    : file_(std::move(file)), path_(path), recordLength_(recordLength), readAt_(readAt) {}

std::uint64_t RecordFile::fileLength() {
  const auto length = file_->length();
  raiseIfFailed(length.failure, FileStep::length, path_, readAt_);
  return length.value;
}

std::int64_t RecordFile::countRecords() {
  // The division drops a partial last record: 1000 bytes at length 128 count as 7, though
  // readRecord(8) still returns the remaining 104 bytes padded with NUL.
  return static_cast<std::int64_t>(fileLength() / recordLength_);
}

std::span<const std::uint8_t> RecordFile::readRecord(std::int64_t r) {
  if (r < 1)
    throw RunError(ErrorKind::badRecordNumber, readAt_, badPositionCause(path_, "record", r));
  // Only a record outside the held block causes a read, and the new block starts at r itself, so
  // going backwards reads again.
  if (blockFirst_ == 0 || r < blockFirst_ || r >= blockFirst_ + blockRecords_) {
    const auto offset = static_cast<std::uint64_t>(r - 1) * recordLength_;
    // With 128-byte records a block holds 512; a record longer than kBlockBytes still gets a block
    // of one.
    const auto perBlock =
        static_cast<std::int64_t>(std::max<std::size_t>(1, kBlockBytes / recordLength_));
    block_.resize(static_cast<std::size_t>(perBlock) * recordLength_);
    // Marks the block empty before its bytes are overwritten, so if the retry below raises, a
    // later call cannot take them for valid records.
    blockFirst_ = 0;
    if (readPadded(*file_, offset, block_).ok()) {
      blockRecords_ = perBlock;
    } else {
      // The failure may lie in a later record of the block, so r is tried alone and only its own
      // failure is raised. With blockRecords_ at 1, the next record tries a full block again.
      block_.resize(recordLength_);
      raiseIfFailed(readPadded(*file_, offset, block_), FileStep::read, path_, readAt_);
      blockRecords_ = 1;
    }
    blockFirst_ = r;
  }
  // In a block that starts at record 513, record 515 of 128 bytes lies at index 256.
  const auto index = static_cast<std::size_t>(r - blockFirst_) * recordLength_;
  return std::span<const std::uint8_t>(block_).subspan(index, recordLength_);
}

void RecordFile::close() { closeAfterReading(file_); }

ByteFile::ByteFile(std::unique_ptr<File> file, std::string_view path, Location readAt)
    : file_(std::move(file)), path_(path), readAt_(readAt) {}

void ByteFile::readBytesAt(std::int64_t p, std::span<std::uint8_t> out) {
  if (p < 1)
    throw RunError(ErrorKind::badRecordNumber, readAt_,
                   badPositionCause(path_, "byte position", p));
  // Position 1 is offset 0. Nothing is kept between calls, so each one reads the file.
  raiseIfFailed(readPadded(*file_, static_cast<std::uint64_t>(p - 1), out), FileStep::read, path_,
                readAt_);
}

void ByteFile::close() { closeAfterReading(file_); }

void ByteFileReads::readBytesAt(std::int64_t p, std::span<std::uint8_t> out) {
  // The flag is set only once the check has returned, so a name that raises is checked again at
  // the next call.
  if (!nameChecked_) {
    raiseIfBadFileName(path_, OpenWay::recordFile, openAt_);
    nameChecked_ = true;
  }
  // A position below 1 is found once the file is open, as ByteFile finds it.
  const bool before = p < 1;
  // For a position below 1 the empty span asks for no bytes, and offset 0 replaces p - 1, which
  // would wrap to a huge unsigned value.
  const OneRead done = before ? fs_.readOnce(path_, 0, {})
                              : fs_.readOnce(path_, static_cast<std::uint64_t>(p - 1), out);
  // An open failure comes first and is raised at openAt_; a bad position and then a read failure
  // follow, both at readAt_.
  if (!done.open.ok()) {
    throw RunError(done.open.kind, openAt_, openCause(path_, OpenWay::recordFile, done.open));
  }
  if (before) {
    throw RunError(ErrorKind::badRecordNumber, readAt_,
                   badPositionCause(path_, "byte position", p));
  }
  raiseIfFailed(done.read, FileStep::read, path_, readAt_);
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(done.bytes), out.end(), std::uint8_t{0});
}

RecordFile openRecordFile(FileSystem& fs, std::string_view path, std::size_t recordLength,
                          Location openAt, Location readAt) {
  return RecordFile(openFile(fs, path, OpenWay::recordFile, openAt), path, recordLength, readAt);
}

ByteFile openByteFile(FileSystem& fs, std::string_view path, Location openAt, Location readAt) {
  return ByteFile(openFile(fs, path, OpenWay::recordFile, openAt), path, readAt);
}

}  // namespace kelvanir
