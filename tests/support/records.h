// Builders for host BBS records, so that fixtures read like the record tables:
//   UserRecordBuilder().name("MARY JONES").security(20).bytes()
//   ConferenceRecordBuilder().name("Chatter").network("ECHONET").security(10).alias(1).bytes()
// Text fields are NUL-padded; every byte not set is 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"

namespace kelvanir::testing {

// Stores `value` little-endian at `offset`.
void putInt16(Bytes& bytes, std::size_t offset, std::int16_t value);
void putText(Bytes& bytes, std::size_t offset, std::string_view text);

class UserRecordBuilder {
 public:
  UserRecordBuilder();
  UserRecordBuilder& name(std::string_view text);
  UserRecordBuilder& secondName(std::string_view text);
  UserRecordBuilder& security(std::int16_t level);
  // Fills a 31-byte field completely with `byte` before the name is written.
  UserRecordBuilder& fillNames(char byte);
  Bytes bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

class ConferenceRecordBuilder {
 public:
  ConferenceRecordBuilder();
  ConferenceRecordBuilder& name(std::string_view text);  // NUL-terminated within 41 bytes
  // A network name sets NetworkFlag 1; "" with local() leaves it 0.
  ConferenceRecordBuilder& network(std::string_view text);
  ConferenceRecordBuilder& local();
  ConferenceRecordBuilder& networkFlag(std::int16_t flag);
  ConferenceRecordBuilder& security(std::int16_t level);
  ConferenceRecordBuilder& supplementCheck(std::int16_t flag);
  ConferenceRecordBuilder& alias(std::int16_t flag);
  // Writes raw bytes over a field (for fields without a NUL).
  ConferenceRecordBuilder& raw(std::size_t offset, std::string_view bytes);
  Bytes bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

// USERS.SUP with `users` records for a board of `conferences` conferences and `fileAreas`
// file areas; every AccessFlag starts at 0.
class SupplementBuilder {
 public:
  SupplementBuilder(int users, int conferences, int fileAreas);
  SupplementBuilder& access(int user, int conference, std::int16_t flag);
  Bytes bytes() const { return bytes_; }

 private:
  std::size_t recordLength_;
  Bytes bytes_;
};

// Concatenates records into one file's bytes.
Bytes joinRecords(const std::vector<Bytes>& records);

}  // namespace kelvanir::testing
