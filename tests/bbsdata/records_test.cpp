/*
 * Pins down how bytes become user records, conference records and supplement access flags. The
 * record tests build a record's bytes in memory, view them through span and compare the decoded
 * fields, or the RunError, with literal values. The supplement tests put a USERS.SUP on disk, or
 * leave it out, and read flags through SupplementFile with a layout of conference and file area
 * counts. That layout fixes the record length, so it has to match the one the bytes were built
 * with for a flag to be found.
 */
#include "support/records.h"

#include <gtest/gtest.h>

#include <limits>

#include "bbsdata/conference_record.h"
#include "bbsdata/supplement.h"
#include "bbsdata/user_record.h"
#include "io/system_platform.h"
#include "support/error_matchers.h"
#include "support/temp_dir.h"

namespace kelvanir {
namespace {

using testing::ConferenceRecordBuilder;
using testing::UserRecordBuilder;

// The view borrows the string's storage, so the string must outlive the use of the span. The tests
// keep their bytes in locals or table rows for that reason.
std::span<const std::uint8_t> span(const std::string& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

TEST(UserRecordTest, FieldsAreTakenWhole) {
  const std::string bytes =
      UserRecordBuilder().name("MARY JONES").secondName("Mary").security(-20).bytes();
  const UserRecord user = readUserRecord(span(bytes));
  // The fields are 31 bytes wide and keep their NUL padding: 10 letters and 21 NULs here, 4 and 27
  // below. Comparing with a bare literal would fail, since std::string equality counts the NULs.
  EXPECT_EQ(user.name, std::string("MARY JONES") + std::string(21, '\0'));
  EXPECT_EQ(user.secondName, std::string("Mary") + std::string(27, '\0'));
  EXPECT_EQ(user.security, -20);
}

// The caller search's comparison gives what comparing personalName gives, for every field.
TEST(UserRecordTest, HasPersonalNameAsPersonalNameReadsIt) {
  using namespace std::string_literals;
  // The s suffix keeps the bytes after an embedded NUL. Without it the string would be built from
  // a char pointer and stop at the first NUL, so "BOB\0XY" would shrink to "BOB".
  const std::string fields[] = {
      "BOB", "BOB  ",  "BOB\0XY"s, "BOB \0 X"s, "BOBBY",   "BO",       " BOB",    "BOB X",   "bob",
      ""s,   "\0BOB"s, "BOB\0"s,   "   ",       "BOB \0"s, "BOB  BOB", "BOB\tX"s, "\0\0\0"s,
  };
  const std::string names[] = {"BOB", "BO", "BOB X", "BOBBY", "B", "BOB  BOB", ""};
  for (const std::string& field : fields) {
    for (const std::string& name : names) {
      SCOPED_TRACE(testing::Bytes(field + " / " + name));
      // The expected value is computed, not listed: the 17 fields and 7 names give 119 pairs on
      // which the two functions must agree.
      EXPECT_EQ(hasPersonalName(field, name), personalName(field) == name);
    }
  }
}

TEST(ConferenceRecordTest, Decoding) {
  const std::string bytes = ConferenceRecordBuilder()
                                .name(" Chatter ")
                                .network("echo ")
                                .security(-3)
                                .supplementCheck(1)
                                .alias(2)
                                .bytes();
  const ConferenceRecord c = readConferenceRecord(span(bytes), "MCONF.DAT", 1);
  // Leading and trailing spaces are part of the name; decoding does not trim them.
  EXPECT_EQ(c.name, " Chatter ");
  EXPECT_EQ(c.networkName, "echo ");
  EXPECT_EQ(c.security, -3);
  EXPECT_EQ(c.supplementCheck, 1);
  EXPECT_EQ(c.aliasFlag, 2);
}

TEST(ConferenceRecordTest, NameFields) {
  // 40 characters and one NUL fill the 41-byte field, so this is the longest name that decodes.
  const std::string forty(40, 'n');
  const struct {
    const char* name;
    std::string bytes;
    std::string expectedName, expectedNetwork;
  } rows[] = {
      {"empty name", ConferenceRecordBuilder().network("NET").bytes(), "", "NET"},
      {"only NUL is the 41st byte", ConferenceRecordBuilder().name(forty).network("NET").bytes(),
       forty, "NET"},
      {"NetworkFlag 0 is Local whatever the field holds",
       ConferenceRecordBuilder().name("A").network("ECHO").local().bytes(), "A", "Local"},
      {"NetworkFlag 0 with no NUL in the network field",
       ConferenceRecordBuilder().name("A").raw(61, std::string(41, 'x')).bytes(), "A", "Local"},
      {"NetworkFlag -1 reads the field",
       ConferenceRecordBuilder().name("A").network("X").networkFlag(-1).bytes(), "A", "X"},
      {"bytes 128 to 255, CR and byte 26 stay",
       ConferenceRecordBuilder().name("\x8E\r\x1A").network("\xFF").bytes(), "\x8E\r\x1A", "\xFF"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const ConferenceRecord c = readConferenceRecord(span(row.bytes), "MCONF.DAT", 1);
    EXPECT_EQ(c.name, row.expectedName);
    EXPECT_EQ(c.networkName, row.expectedNetwork);
  }
}

TEST(ConferenceRecordTest, FieldWithoutNulIsIllegal) {
  // Fills a whole field, leaving no terminator in it. The Name field starts at 20 and NetworkName
  // at 61, which is 20 + 41, so overwriting one leaves the other intact.
  const std::string noNul(41, 'x');
  const struct {
    const char* name;
    std::string bytes;
    Location at;
    const char* cause;
  } rows[] = {
      {"name", ConferenceRecordBuilder().raw(20, noNul).network("N").bytes(),
       Location::decodeConferenceName,
       "BBS\\MCONF.DAT record 7: the Name field has no NUL byte in its 41 bytes"},
      {"network name", ConferenceRecordBuilder().name("A").network("N").raw(61, noNul).bytes(),
       Location::decodeNetworkName,
       "BBS\\MCONF.DAT record 7: the NetworkName field has no NUL byte in its 41 bytes"},
      {"both: the name is decoded first",
       ConferenceRecordBuilder().network("N").raw(20, noNul).raw(61, noNul).bytes(),
       Location::decodeConferenceName,
       "BBS\\MCONF.DAT record 7: the Name field has no NUL byte in its 41 bytes"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      (void)readConferenceRecord(span(row.bytes), "BBS\\MCONF.DAT", 7);
      // Reached only when decoding returned instead of throwing.
      ADD_FAILURE() << "decoded";
    } catch (const RunError& error) {
      EXPECT_EQ(error.kind(), ErrorKind::illegalFunctionCall);
      EXPECT_EQ(error.location(), row.at);
      // The text repeats the path and record number the caller passed in, here 7.
      EXPECT_EQ(error.cause().text(), row.cause);
    }
  }
}

TEST(SupplementTest, AccessFlagOfEachUserAndConference) {
  testing::TempDir dir;
  // Three conferences and two file areas: 34-byte records.
  const std::string bytes = testing::SupplementBuilder(3, 3, 2)
                                .access(1, 1, 1)
                                .access(2, 3, -1)
                                .access(3, 2, 0x2020)
                                .bytes();
  // Three records of 34 bytes make 102, cut here to 101. User 3's record is therefore incomplete,
  // yet its flag for conference 2 must still be read, and user 4's record would start past the
  // end.
  testing::writeFile("DATA/USERS.SUP", bytes.substr(0, bytes.size() - 1));  // the last byte missing
  auto fs = makeSystemFileSystem();
  const SupplementLayout layout{3, 2};
  const struct {
    std::int64_t user, conference;
    std::int16_t expected;
  } rows[] = {{1, 1, 1},      {1, 2, 0}, {2, 3, -1}, {2, 1, 0},
              {3, 2, 0x2020}, {3, 3, 0}, {4, 1, 0},  {50000, 3, 0}};
  // One file for all the reads, as a scan reads it, and one for each read.
  SupplementFile scan(*fs, "DATA\\", layout);
  // The rows step back from conference 3 to 1 within user 2 and later jump to user 50000, so an
  // earlier read through the shared object must not affect a later one.
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Bytes(std::to_string(row.user) + "/" + std::to_string(row.conference)));
    EXPECT_EQ(scan.readAccessFlag(row.user, row.conference), row.expected);
    EXPECT_EQ(SupplementFile(*fs, "DATA\\", layout).readAccessFlag(row.user, row.conference),
              row.expected);
  }
  // Users count from 1. Number 0 is an error, unlike a number past the end, which reads as 0.
  EXPECT_RUN_ERROR(scan.readAccessFlag(0, 1), ErrorKind::badRecordNumber, Location::readSupplement);
  // Reading past the end must not extend or alter the file.
  EXPECT_EQ(testing::readFile("DATA/USERS.SUP"), bytes.substr(0, bytes.size() - 1));
}

// A sparse FAREA.DAT of 2^63 - 1 bytes gives records so long that a flag's offset would pass
// 64 bits: it lies past the end of any file and reads as 0.
TEST(SupplementTest, OffsetsBeyondSixtyFourBitsReadAsZero) {
  testing::TempDir dir;
  // A flag taken from these bytes is 0x0101, so a 0 below can only mean that nothing was read at
  // that offset.
  testing::writeFile("USERS.SUP", std::string(64, '\x01'));
  auto fs = makeSystemFileSystem();
  // The number of 1280-byte entries in 2^63 - 1 bytes, rounded down: 7205759403792793.
  const std::int64_t maxFileAreas = std::numeric_limits<std::int64_t>::max() / 1280;
  // User 1's record starts at the file's beginning whatever the record length, so its flag is
  // found. At 2 bytes for each file area, the 641 records before user 642 take over 641 * 2 *
  // 7205759403792793 bytes, which is more than 2^63. The offset must be checked before it is
  // multiplied out, as signed overflow is undefined.
  const struct {
    const char* name;
    SupplementLayout layout;
    std::int64_t user, conference;
    std::int16_t expected;
  } rows[] = {
      {"first user: the record starts at 1", {3, maxFileAreas}, 1, 2, 0x0101},
      {"second user: within 64 bits, past the end", {3, maxFileAreas}, 2, 1, 0},
      {"user 642: the offset passes 2^63", {3, maxFileAreas}, 642, 1, 0},
      {"the last user of a huge USERS.DAT",
       {3, maxFileAreas},
       std::numeric_limits<std::int64_t>::max() / 256,
       3,
       0},
      {"the last conference of the largest record that fits",
       {1, (std::numeric_limits<std::int64_t>::max() - 10) / 2},
       2,
       1,
       0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(SupplementFile(*fs, "", row.layout).readAccessFlag(row.user, row.conference),
              row.expected);
  }
}

TEST(SupplementTest, MissingFileIsCreatedAndReadsAsZero) {
  testing::TempDir dir;
  auto fs = makeSystemFileSystem();
  EXPECT_EQ(SupplementFile(*fs, "", SupplementLayout{8000, 0}).readAccessFlag(50000, 8000), 0);
  // The file created by the read stays empty; it is not grown to reach user 50000.
  EXPECT_EQ(testing::readFile("USERS.SUP"), "");
}

}  // namespace
}  // namespace kelvanir
