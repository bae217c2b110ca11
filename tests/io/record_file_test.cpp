/*
 * Checks reading by record number and by byte position through real files in a temporary
 * directory. Both count from 1, give NUL bytes for what lies past the end of the file, and report
 * number 0 as badRecordNumber at the read location given when the file was opened. A failure of
 * the open itself carries the open location instead. Several tests compare the file's bytes after
 * close, since reading past the end must not lengthen it.
 */
#include "io/record_file.h"

#include <gtest/gtest.h>

#include "io/system_platform.h"
#include "support/error_matchers.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace kelvanir {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// The bytes run from A to W and repeat every 23, so none is NUL and padding stands out. Since 256
// leaves 3 over when divided by 23, record 1 starts with A and record 2 with D, and a read of the
// wrong neighbour shows.
std::string patterned(std::size_t length) {
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>('A' + i % 23);
  return bytes;
}

std::string asText(std::span<const std::uint8_t> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

TEST(RecordFileTest, PartialAndMissingRecordsReadAsNul) {
  TempDir dir;
  const std::string bytes = patterned(600);
  writeFile("DATA.DAT", bytes);
  auto fs = makeSystemFileSystem();
  RecordFile file = openRecordFile(*fs, "DATA.DAT", 256, Location::openUsers, Location::readUsers);
  EXPECT_EQ(file.fileLength(), 600u);
  // 600 bytes hold two whole records of 256 and 88 bytes more, and the partial third is not
  // counted.
  EXPECT_EQ(file.countRecords(), 2);
  EXPECT_EQ(asText(file.readRecord(1)), bytes.substr(0, 256));
  // Record 3 starts at byte 512, so it has the 88 bytes left and 168 NULs. Record 4 would start at
  // 768, past the end, and is NUL throughout.
  EXPECT_EQ(asText(file.readRecord(3)), bytes.substr(512) + std::string(168, '\0'));
  EXPECT_EQ(asText(file.readRecord(4)), std::string(256, '\0'));
  EXPECT_EQ(asText(file.readRecord(2)), bytes.substr(256, 256));
  EXPECT_RUN_ERROR(file.readRecord(0), ErrorKind::badRecordNumber, Location::readUsers);
  file.close();
  EXPECT_EQ(readFile("DATA.DAT"), bytes);
}

TEST(RecordFileTest, EveryRecordOfALargeFileInAnyOrder) {
  TempDir dir;
  const std::string bytes = patterned(256 * 700 + 10);
  writeFile("DATA.DAT", bytes);
  auto fs = makeSystemFileSystem();
  RecordFile file = openRecordFile(*fs, "DATA.DAT", 256, Location::openUsers, Location::readUsers);
  ASSERT_EQ(file.countRecords(), 700);
  // The order steps forward and back, jumps to the last record and returns to the first, so a read
  // that depended on the one before it would give wrong bytes. Record 300, for example, starts at
  // 299 * 256 = 76544.
  for (std::int64_t r : {1, 2, 300, 299, 700, 1, 256, 257, 513}) {
    SCOPED_TRACE(r);
    EXPECT_EQ(asText(file.readRecord(r)), bytes.substr(static_cast<std::size_t>(r - 1) * 256, 256));
  }
}

TEST(RecordFileTest, MissingFileIsCreatedEmptyAndLeftBehind) {
  TempDir dir;
  auto fs = makeSystemFileSystem();
  RecordFile file =
      openRecordFile(*fs, "NEW.DAT", 1280, Location::openFileAreas, Location::openFileAreas);
  EXPECT_EQ(file.countRecords(), 0);
  EXPECT_EQ(asText(file.readRecord(1)), std::string(1280, '\0'));
  file.close();
  EXPECT_EQ(readFile("NEW.DAT"), "");
}

TEST(RecordFileTest, MissingDirectoryIsPathNotFound) {
  TempDir dir;
  auto fs = makeSystemFileSystem();
  EXPECT_RUN_ERROR(
      openRecordFile(*fs, "NODIR\\USERS.DAT", 256, Location::openUsers, Location::readUsers),
      ErrorKind::pathNotFound, Location::openUsers);
}

// The length of a record file counts its records: a failure to learn it ends the run at the
// file's read location, never counts nothing.
TEST(RecordFileTest, AFailedLengthIsReportedAtTheReadLocation) {
  const struct {
    const char* name;
    std::int64_t (*ask)(RecordFile&);
  } rows[] = {
      {"the length", [](RecordFile& file) { return static_cast<std::int64_t>(file.fileLength()); }},
      {"the number of records", [](RecordFile& file) { return file.countRecords(); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    writeFile("MCONF.DAT", patterned(512));
    auto real = makeSystemFileSystem();
    testing::FailingFileSystem fs(*real);
    // Set before the open, which still has to succeed: the error is expected from row.ask, with
    // readConferences and not openConferences as its location.
    fs.failLength["MCONF.DAT"] = ErrorKind::deviceIoError;
    RecordFile file =
        openRecordFile(fs, "MCONF.DAT", 256, Location::openConferences, Location::readConferences);
    EXPECT_RUN_ERROR(row.ask(file), ErrorKind::deviceIoError, Location::readConferences);
  }
}

TEST(ByteFileTest, BytesAtPositions) {
  TempDir dir;
  writeFile("USERS.SUP", "ABCDE");
  auto fs = makeSystemFileSystem();
  ByteFile file =
      openByteFile(*fs, "USERS.SUP", Location::openSupplement, Location::readSupplement);
  const auto bytesAt = [&](std::int64_t p, std::size_t n) {
    // Filling with '?' first shows that readBytesAt writes the NULs itself; a byte it left alone
    // would stay '?'.
    std::vector<std::uint8_t> bytes(n, '?');
    file.readBytesAt(p, bytes);
    return asText(bytes);
  };
  EXPECT_EQ(bytesAt(1, 2), "AB");
  // Position 4 is the D, so two bytes come from the file and two are padding. The count 4 keeps
  // those NULs in the expected string.
  EXPECT_EQ(bytesAt(4, 4), std::string("DE\0\0", 4));
  EXPECT_EQ(bytesAt(9, 2), std::string(2, '\0'));
  // Past 4 GiB: offsets are 64-bit, and nothing is read or written there.
  EXPECT_EQ(bytesAt(5'000'000'001LL, 2), std::string(2, '\0'));
  EXPECT_RUN_ERROR(bytesAt(0, 2), ErrorKind::badRecordNumber, Location::readSupplement);
  file.close();
  EXPECT_EQ(readFile("USERS.SUP"), "ABCDE");
}

}  // namespace
}  // namespace kelvanir
