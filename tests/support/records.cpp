// Host record builders.
#include "support/records.h"

#include <stdexcept>

namespace kelvanir::testing {

// Lays out fixed-size binary records by writing fields at set offsets into byte strings that start
// as zeros. The builder setters go through putInt16 or putText and return the builder for
// chaining. Later calls overwrite earlier ones, so their order matters where fields overlap.
// putInt16 stores the low byte first, -2 as FE FF, and needs both bytes to lie inside the string.
void putInt16(Bytes& bytes, std::size_t offset, std::int16_t value) {
  const auto raw = static_cast<std::uint16_t>(value);
  bytes[offset] = static_cast<char>(raw & 0xFF);
  bytes[offset + 1] = static_cast<char>(raw >> 8);
}

void putText(Bytes& bytes, std::size_t offset, std::string_view text) {
  // Without this check, replace would lengthen the record instead of failing: 31 bytes at offset
  // 230 would end at 261 in a record of 256.
  if (offset + text.size() > bytes.size()) throw std::out_of_range("field past the record");
  bytes.replace(offset, text.size(), text);
}

UserRecordBuilder::UserRecordBuilder() : bytes_(256, '\0') {}

UserRecordBuilder& UserRecordBuilder::name(std::string_view text) {
  // Longer text is cut to 31 bytes. Shorter text is not padded, so bytes left by fillNames stay
  // behind it.
  putText(bytes_, 0, text.substr(0, 31));
  return *this;
}

UserRecordBuilder& UserRecordBuilder::secondName(std::string_view text) {
  putText(bytes_, 200, text.substr(0, 31));
  return *this;
}

UserRecordBuilder& UserRecordBuilder::security(std::int16_t level) {
  putInt16(bytes_, 133, level);
  return *this;
}

// Call this before name and secondName, since it overwrites both fields whole.
UserRecordBuilder& UserRecordBuilder::fillNames(char byte) {
  putText(bytes_, 0, std::string(31, byte));
  putText(bytes_, 200, std::string(31, byte));
  return *this;
}

ConferenceRecordBuilder::ConferenceRecordBuilder() : bytes_(256, '\0') {}

ConferenceRecordBuilder& ConferenceRecordBuilder::name(std::string_view text) {
  // Clearing all 41 bytes first removes the tail of a longer earlier name, and the cut to 40 keeps
  // the last byte, at offset 60, NUL.
  putText(bytes_, 20, std::string(41, '\0'));
  putText(bytes_, 20, text.substr(0, 40));
  return *this;
}

// Sets the flag to 1 even for an empty name, so local() or networkFlag() must come after this call
// to have effect.
ConferenceRecordBuilder& ConferenceRecordBuilder::network(std::string_view text) {
  putText(bytes_, 61, std::string(41, '\0'));
  putText(bytes_, 61, text.substr(0, 40));
  putInt16(bytes_, 2, 1);
  return *this;
}

ConferenceRecordBuilder& ConferenceRecordBuilder::local() {
  putInt16(bytes_, 2, 0);
  return *this;
}

ConferenceRecordBuilder& ConferenceRecordBuilder::networkFlag(std::int16_t flag) {
  putInt16(bytes_, 2, flag);
  return *this;
}

ConferenceRecordBuilder& ConferenceRecordBuilder::security(std::int16_t level) {
  putInt16(bytes_, 0, level);
  return *this;
}

ConferenceRecordBuilder& ConferenceRecordBuilder::supplementCheck(std::int16_t flag) {
  putInt16(bytes_, 10, flag);
  return *this;
}

ConferenceRecordBuilder& ConferenceRecordBuilder::alias(std::int16_t flag) {
  putInt16(bytes_, 14, flag);
  return *this;
}

// Neither clears the field nor adds a NUL. A later name() or network() wipes its own field again,
// so call this after them.
ConferenceRecordBuilder& ConferenceRecordBuilder::raw(std::size_t offset, std::string_view bytes) {
  putText(bytes_, offset, bytes);
  return *this;
}

// Three conferences and four file areas give records of 38 bytes. `recordLength_` is declared
// before `bytes_` and so is ready when the size of `bytes_` is computed from it.
SupplementBuilder::SupplementBuilder(int users, int conferences, int fileAreas)
    : recordLength_(static_cast<std::size_t>(10 * conferences + 2 * fileAreas)),
      bytes_(recordLength_ * static_cast<std::size_t>(users), '\0') {}

// Users and conferences count from 1. With records of 38 bytes, user 2 and conference 3 give
// offset 38 + 22 = 60.
SupplementBuilder& SupplementBuilder::access(int user, int conference, std::int16_t flag) {
  putInt16(bytes_,
           recordLength_ * static_cast<std::size_t>(user - 1) +
               static_cast<std::size_t>(10 * conference - 8),
           flag);
  return *this;
}

Bytes joinRecords(const std::vector<Bytes>& records) {
  Bytes bytes;
  for (const auto& record : records) bytes += record;
  return bytes;
}

}  // namespace kelvanir::testing
